// The assistant's command-line entry point.

#include <cstdio>
#include <cstring>

namespace {

void PrintHelp() {
  std::printf(
      "Usage: zelbo [OPTION]\n"
      "A desktop assistant for a slots-style game shown in a web browser.\n"
      "\n"
      "  --help       show this help and exit\n"
      "  --version    show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zelbo %s\n", ZELBO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "zelbo: unknown option '%s'\nTry 'zelbo --help'.\n", argv[i]);
    return 2;
  }
  PrintHelp();
  return 0;
}
