#!/usr/bin/env bash
# The views as real windows: views_gui_test.sh <views_demo> <screenshot folder> <case>
DEMO="$1"; SHOTS="$2"; CASE="$3"
source "$(dirname "$0")/lib.sh"
TITLE="Quorvel Sealvane 1.0"

case_message() {
    # OK box: Enter.
    start message Ok Information "The archive was created successfully."
    w=$(window_named "$TITLE"); shot "$w" message_information; focus "$w"; key Return
    answer_is Ok
    # OK/Cancel: Escape cancels.
    start message OkCancel Exclamation "The file is larger than an archive can hold." "Add Files"
    w=$(window_named "Add Files"); shot "$w" message_exclamation; focus "$w"; key Escape
    answer_is Cancel
    # Yes/No has no way out but its buttons: Escape does nothing, Enter is Yes.
    start message YesNo Question "Overwrite existing file?" "report.pdf"
    w=$(window_named "report.pdf"); shot "$w" message_question; focus "$w"; key Escape; key Return
    answer_is Yes
    # Tab moves to No, and Space presses the button that has the focus.
    start message YesNoCancel Stop "Sorry,Incorrect passphrase"
    w=$(window_named "$TITLE"); shot "$w" message_stop; focus "$w"; key Tab; key space
    answer_is No
    # Mnemonics, and texts shown as they are ('@', '&', long lines wrapped).
    start message YesNoCancel None $'Send the file mail@example.com & friends?\n\nA very long line of text that goes on and on so that the box has to wrap it onto more than one line.'
    w=$(window_named "$TITLE"); shot "$w" message_plain; focus "$w"; key n
    answer_is No
    # A long path without spaces is broken into lines, not cut off.
    long="/home/user/$(printf 'a_rather_long_folder_name_%.0s' $(seq 40))/report.pdf"
    start message Ok Exclamation $'The file:\n'"$long"$'\ncan not be opened.'
    w=$(window_named "$TITLE"); shot "$w" message_longpath
    width=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ "$width" -le 1000 ] || fail "the box is $width pixels wide"
    focus "$w"; key Return
    answer_is Ok
    # A question from a worker thread waits for the UI thread's answer.
    start worker-message "Delete the original files?"
    w=$(window_named "$TITLE"); focus "$w"; key y
    answer_is "worker got Yes"
}

case_newpass() {
    # OK stays disabled until both fields match, letter case counting.
    start newpass
    w=$(window_named "Pass phrase"); focus "$w"
    type_text "Secret"; key Tab; type_text "secret"; shot "$w" newpass_mismatch
    key Return                                   # disabled: nothing happens
    key ctrl+a BackSpace; type_text "Secret"; shot "$w" newpass_match
    key Return
    answer_is "10 [Secret]"
    # Typed and deleted again in both fields: an empty pass phrase is accepted.
    start newpass
    w=$(window_named "Pass phrase"); focus "$w"
    type_text "x"; key Tab; type_text "y"; key Return; key BackSpace; key shift+Tab BackSpace; key Return
    answer_is "10 []"
    # Escape cancels and leaves the caller's text alone.
    start newpass
    w=$(window_named "Pass phrase"); focus "$w"; type_text "abc"; key Escape
    answer_is "2 [unchanged]"
}

case_verify() {
    start verify
    w=$(window_named "Verifying Passphrase"); focus "$w"; shot "$w" verify_empty
    key Return                                   # empty: OK disabled
    type_text "open sesame#1"; shot "$w" verify_typed; key Return
    answer_is "1 [open sesame#1]"
    start verify
    w=$(window_named "Verifying Passphrase"); focus "$w"; type_text "abc"; key Escape
    answer_is "2 [unchanged]"
    # The self-decryptor's texts; its OK takes an empty field too.
    start stubverify
    w=$(window_named "Verifying pass-phrase"); focus "$w"; shot "$w" verify_stub; key Return
    answer_is "1 []"
}

case_wait() {
    # Escape and the close request do not end it; the end of the check does.
    start wait 3000
    w=$(window_class sealvane-wait); shot "$w" wait_dialog; focus "$w"; key Escape
    xdotool windowclose "$w" 2>/dev/null || true
    answer_is "closed, check running 0"
    # A check already over closes it at the first tick.
    start wait 0
    answer_is "closed, check running 0"
}

progress_window() {
    start progress "$1"
    w=$(window_class sealvane-progress)
}

case_progress() {
    # Placed a quarter of the owner's size in from the owner's corner (owner: 100,80 800x560).
    progress_window 60
    geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
    [ "$geometry" = "300,220" ] || fail "progress window at $geometry, not 300,220"
    shot "$w" progress_started --moving
    # Running: the bar has moved since.
    moved() {
        import -window "$w" "$WORK/progress.png" 2>/dev/null &&
            [ "$(compare -metric AE "$SHOTS/views_progress_started.png" "$WORK/progress.png" null: 2>&1 || true)" != 0 ]
    }
    gui_wait_for "the progress window never moved" moved
    cp "$WORK/progress.png" "$SHOTS/views_progress_running.png"
    focus "$w"; key Escape
    demo_ended; grep -q '^cancelled after [0-9]' "$WORK/answer" || fail "Escape did not cancel"
    answer_is "$(cat "$WORK/answer")"
    n=$(sed 's/cancelled after //' "$WORK/answer"); [ "$n" -lt 60 ] || fail "cancelled only at the end"
    # Enter is Cancel too.
    progress_window 60; focus "$w"; key Return
    demo_ended; grep -q '^cancelled after' "$WORK/answer" || fail "Enter did not cancel"
    # A click on Cancel.
    progress_window 60
    eval "$(xdotool getwindowgeometry --shell "$w")"
    gui_click "$w" $(( WIDTH / 2 )) $(( HEIGHT - 28 ))
    demo_ended; grep -q '^cancelled after' "$WORK/answer" || fail "the Cancel button did not cancel"
    # Left alone, the worker ends it.
    start progress 3
    answer_is finished
}

case_folder() {
    scratch="$WORK/picker"; mkdir -p "$scratch/alpha" "$scratch/beta"
    # The initial folder is selected in the tree and in the edit box.
    start folder /usr/share/
    w=$(window_named "Select Folder"); shot "$w" folder_initial; focus "$w"; key Return
    answer_is "[/usr/share]"
    # Nothing given: the current folder is selected and in the edit box.
    start_in "$scratch/beta" folder
    w=$(window_named "Select Folder"); focus "$w"; shot "$w" folder_current; key Return
    answer_is "[$scratch/beta]"
    # A typed missing path is created after the question.
    start folder
    w=$(window_named "Select Folder"); focus "$w"; key ctrl+a BackSpace
    type_text "$scratch/new folder/deeper"; key Return
    q=$(window_named "$TITLE"); shot "$q" folder_question; focus "$q"; key y
    answer_is "[$scratch/new folder/deeper]"
    [ -d "$scratch/new folder/deeper" ] || fail "the folder was not created"
    # An invalid path is refused; the picker stays for a correction.
    start folder
    w=$(window_named "Select Folder"); focus "$w"; key ctrl+a BackSpace; type_text "relative/path"; key Return
    m=$(window_named "$TITLE"); shot "$m" folder_invalid; focus "$m"; key Return
    gone_named "$TITLE"
    focus "$w"; key ctrl+a BackSpace; type_text "$scratch/alpha"; key Return
    answer_is "[$scratch/alpha]"
    # Declining the creation keeps the picker open and creates nothing.
    start folder
    w=$(window_named "Select Folder"); focus "$w"; key ctrl+a BackSpace; type_text "$scratch/never"; key Return
    q=$(window_named "$TITLE"); focus "$q"; key n
    gone_named "$TITLE"
    focus "$w"; key Escape
    answer_is "[]"
    [ ! -e "$scratch/never" ] || fail "a declined folder was created"
    # Picking in the tree fills the edit box.
    start folder "$scratch"
    w=$(window_named "Select Folder"); focus "$w"; key Tab; key Right; key Down; key Down; shot "$w" folder_picked; key Tab Return
    answer_is "[$scratch/beta]"
}

case_save() {
    scratch="$WORK/save"; mkdir -p "$scratch"; echo old > "$scratch/old.enc"
    # A name without extension gets the default one.
    start save "$scratch/"
    w=$(window_named "Save As"); focus "$w"; shot "$w" save_dialog; type_text "archive"; key Return
    answer_is "[$scratch/archive.enc]"
    # An existing file: the overwrite question; No shows the dialog again.
    start save "$scratch/old.enc"
    w=$(window_named "Save As"); focus "$w"; key Return
    q=$(window_named "old.enc"); shot "$q" save_overwrite; focus "$q"; key n
    gone_named "old.enc"
    w=$(window_named "Save As"); focus "$w"; key Escape
    answer_is "[]"
    start save "$scratch/old.enc"
    w=$(window_named "Save As"); focus "$w"; key Return
    q=$(window_named "old.enc"); focus "$q"; key y
    answer_is "[$scratch/old.enc]"
    [ "$(cat "$scratch/old.enc")" = old ] || fail "the dialog touched the file"
}

case_open() {
    scratch="$WORK/open"; mkdir -p "$scratch/sub folder"; : > "$scratch/a.enc"; : > "$scratch/b.exe"
    : > "$scratch/sub folder/inner.enc"
    start open "$scratch"
    w=$(window_named "Open"); focus "$w"; shot "$w" open_dialog; type_text "a.enc"; key Return
    answer_is "[$scratch/a.enc]"
    # A typed folder name is entered; the file is then taken from there.
    start open "$scratch"
    w=$(window_named "Open"); focus "$w"; type_text "sub folder"; key Return
    type_text "inner.enc"; shot "$w" open_subfolder; key Return
    answer_is "[$scratch/sub folder/inner.enc]"
    start open "$scratch"
    w=$(window_named "Open"); focus "$w"; key Escape
    answer_is "none"
}

case_browse() {
    scratch="$WORK/browse"; mkdir -p "$scratch/sub folder" "$WORK/elsewhere"
    : > "$scratch/a.enc"; : > "$scratch/b.exe"; : > "$scratch/sub folder/inner.enc"; : > "$HOME/home.enc"
    # Nothing given and nothing used before: the home folder, not the working folder.
    start_in "$WORK/elsewhere" open -
    w=$(window_named "Open"); focus "$w"; shot "$w" open_home; type_text "home.enc"; key Return
    answer_is "[$HOME/home.enc]"
    # Rows: "../", "sub folder/", "a.enc". A double click on a folder enters it, on a
    # file chooses it; row 2 holds the folder, then the file.
    start open "$scratch"
    w=$(window_named "Open"); focus "$w"
    double_click "$w" 150 "$ROW2_Y"
    shot "$w" open_entered_by_double_click
    double_click "$w" 150 "$ROW2_Y"
    answer_is "[$scratch/sub folder/inner.enc]"
    # Enter acts on the selected row the same way.
    start open "$scratch"
    w=$(window_named "Open"); focus "$w"; key shift+Tab Down Return Down
    shot "$w" open_enter_on_rows; key Return
    answer_is "[$scratch/sub folder/inner.enc]"
    # Nothing given: the folder last used.
    start_in "$WORK/elsewhere" open -
    w=$(window_named "Open"); focus "$w"; shot "$w" open_last_folder; type_text "inner.enc"; key Return
    answer_is "[$scratch/sub folder/inner.enc]"
}

"case_$CASE"
echo "views GUI case $CASE passed"
