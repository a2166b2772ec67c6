// A library that loads but is not the app: it has no entry.
extern "C" __attribute__((visibility("default"))) int zelk_not_the_entry() { return 0; }
