// Linked into every program of the sanitizer build only.
//
// freeglut closes the X display in its exit handler, and Mesa then unloads its
// driver, all before LeakSanitizer looks at the heap. The driver's blocks would lose
// their roots with its data and their stacks would point into code that is no longer
// mapped, so their reports could be neither avoided nor matched by a suppression.
// With this dlclose, which the program exports ahead of the C library's, no library
// is ever unloaded: the driver's live blocks stay reachable and anything it does leak
// is reported against its name.
extern "C" int dlclose(void*) {
    return 0;
}
