// Qt 5.15's offscreen platform plugin never frees its screens and their connections, and Mesa's software
// driver keeps what it allocates once when it is first loaded (the window checks); leak checking in
// sanitizer builds skips them. The window checks keep the driver mapped to the end (see DrawingApp), so
// that the leak check still knows its name.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:swrast_dri.so\n";
}
