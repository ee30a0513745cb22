// The version of Tarnwick Setup, held here once: the version resource takes its numbers and texts from
// it, and scripts/release reads the text back from the built setup.exe for the release's name.
#pragma once

// The numbers Windows compares (Properties, Details) and the text the product is known by; keep them in
// step: 1,6,0,0 is "1.06" (a test of the release compares them in the built file).
#define TARNWICK_VERSION_NUMBERS 1, 6, 0, 0
#define TARNWICK_VERSION_TEXT "1.06"
