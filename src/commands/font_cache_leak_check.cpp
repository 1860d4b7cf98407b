// Linked into the commands that draw a figure (main10-plot, and main10-fit, which draws its
// figure in process). Under the leak checker: fontconfig, through which giza finds its fonts,
// keeps its caches until the process ends; that is not a leak of ours. The list of used
// suppressions is not shown: standard error is the command's.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
