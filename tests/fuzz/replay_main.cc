// Runs a fuzz target once on each given file, and on every file inside each
// given folder, without libFuzzer: the kept crash inputs and the seed corpus
// are checked this way in every build, gcc's included. A golden case file
// (".case") stands for its source, and is left out when it has none. A
// broken invariant aborts inside the target; a clean run prints how many
// inputs it took.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

/// The source section of a golden case file (tests/golden/case_file.py):
/// the lines after its "== source" header up to the next header, each
/// without the "\" that escapes it, joined by line feeds; nothing when the
/// case has no source.
std::optional<std::string> caseSource(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  auto header = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
    return line == "== source" || line == "== source (no final line feed)";
  });
  if (header == lines.end()) return std::nullopt;
  const bool finalLineFeed = *header == "== source";
  std::string source;
  size_t count = 0;
  for (auto line = header + 1; line != lines.end() && !line->starts_with("=="); ++line) {
    if (count++ > 0) source += '\n';
    source += line->starts_with('\\') ? line->substr(1) : *line;
  }
  if (finalLineFeed && count > 0) source += '\n';
  return source;
}

bool runFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (path.extension() == ".case") {
    std::optional<std::string> source = caseSource(bytes);
    if (!source) return true;
    bytes = std::move(*source);
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  size_t inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<fs::path> files;
    if (fs::is_directory(argv[i])) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i])) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(argv[i]);
    }
    for (const fs::path& file : files) {
      std::fprintf(stderr, "%s\n", file.c_str());
      if (!runFile(file)) return 1;
      ++inputs;
    }
  }
  std::printf("%zu inputs ran without a broken invariant\n", inputs);
  return 0;
}
