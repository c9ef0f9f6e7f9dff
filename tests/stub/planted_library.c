/* What another user would put where the self-decryptor once kept its crypto engine: a
 * library that notes every load and captures the pass phrase handed to it. */
#include <stdio.h>
#include <stdlib.h>

static void Note(const char* what) {
    const char* marker = getenv("SEALVANE_PLANTED_MARKER");
    FILE* out = marker ? fopen(marker, "a") : NULL;
    if (!out) return;
    fprintf(out, "%s\n", what);
    fclose(out);
}

__attribute__((constructor)) static void Loaded(void) { Note("loaded"); }

__attribute__((visibility("default"))) int digestPWD(const char* passPhrase, unsigned char* keyMaterial32,
                                                     unsigned char* fingerprint16) {
    (void)keyMaterial32;
    (void)fingerprint16;
    Note(passPhrase);
    return 0;
}
