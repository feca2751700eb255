// Leaks inside system libraries that the widget tests load (font configuration) are not ours;
// the leak checker of sanitizer builds reads this list. Other builds never call it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}
