// Qt 5.15's offscreen platform plugin never frees its screens and their
// connections; leak checking in sanitizer builds skips what it allocated.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}
