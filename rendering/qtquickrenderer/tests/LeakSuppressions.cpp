// Mesa's software driver keeps what it allocates once when it is first loaded; leak checking in
// sanitizer builds skips it. The drawing tests keep the driver mapped to the end (see
// MakeDrawingQtTestApplication), so that the leak check still knows its name.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}
