// Qt 5.15's offscreen platform plugin never frees its screens and their
// connections, and Qt GUI keeps the font engines it loads in a cache that
// lives as long as the process (the main window's controls load a few);
// leak checking in sanitizer builds skips what these allocated.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QFontDatabase::load\n";
}

// The suppressions match on any frame of an allocation's stack, which the fast unwinder cuts short inside
// Qt (built without frame pointers); the exact unwinder sees the whole stack.
extern "C" char const* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
