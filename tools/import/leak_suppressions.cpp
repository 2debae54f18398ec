// Read by LeakSanitizer in the sanitizer builds the tests run; nothing in other builds. libxml2
// keeps the entities of an SVG it refuses for an entity loop (a "billion laughs" file): its
// memory, freed when the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:xmlParseEntityValue\n"; }
