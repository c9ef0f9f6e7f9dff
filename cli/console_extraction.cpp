/*
 * Adapts ExtractionReport to the console. It maps each entry's stage onto the console's progress
 * line and passes failures and the stop flag through to the ConsoleCallback. Finished entries fill
 * the first 90 percent of the bar. An overwrite answer of No is remembered as a kept file, and any
 * answer becomes Stop once the console is cancelled.
 */
#include "console_extraction.h"

#include "archive/entryname.h"
#include "console_callback.h"

namespace {

// The share of the progress line the entries fill; clearing the work folder is the rest.
constexpr int ENTRIES_PERCENT = 90;

const char* StageLabel(ExtractStage stage) {
    switch (stage) {
        case ExtractStage::Decrypting: return "Decrypting...";
        case ExtractStage::Uncompressing: return "Uncompressing...";
        default: return "Extracting Files...";
    }
}

}  // namespace

ConsoleExtraction::ConsoleExtraction(ConsoleCallback& console, UiHost& ui, int entries, bool showProgress)
    : ExtractionReport(ui, !showProgress), console_(console), entries_(entries > 0 ? entries : 1) {
    if (showProgress) console_.Progress("Extracting Files...", "", 0);
}

const std::atomic<int>* ConsoleExtraction::StopFlag() const { return console_.StopFlag(); }

void ConsoleExtraction::ShowStage(const ExtractEntryInfo& entry, ExtractStage stage) {
    // With entries_ 4 and 3 finished, the bar reads 3 * 90 / 4 = 67 percent.
    if (stage == ExtractStage::Done || stage == ExtractStage::Refused) ++finished_;
    // Copying, decrypting and uncompressing come from the threads; the rest in order.
    console_.Progress(StageLabel(stage), NameWithoutSuffixes(entry.storedName, entry.flags),
                      finished_ * ENTRIES_PERCENT / entries_);
}

OverwriteAnswer ConsoleExtraction::AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                                bool storedPlain) {
    const OverwriteAnswer answer = ExtractionReport::AskOverwrite(entry, existingPath, storedPlain);
    // If the base question met end of input, the cancelled console stops the whole extraction, not
    // only this file.
    if (console_.Cancelled()) return OverwriteAnswer::Stop;
    if (answer == OverwriteAnswer::No) keptAny_ = true;
    return answer;
}

void ConsoleExtraction::Failed(const OperationFailure& failure) {
    console_.Report(failure, std::string());
    ExtractionReport::Failed(failure);
}
