// zelmora-jet: builds .jet asset bundles and their manifest from a content folder, lists a
// bundle, and verifies bundles. The demo and the tests make their bundles with it (the rules
// are in tools/jet/JetPacker.h).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/jet/JetPacker.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage:\n"
    "  zelmora-jet build <content-folder> <bundle-folder> [--no-manifest] [--late-atlases]\n"
    "      packs the content into bundles and the manifest bundle a__002_res.jet; with\n"
    "      --late-atlases, sprites of atlases are linked late-bound (by atlas tag and name)\n"
    "  zelmora-jet list <bundle.jet>\n"
    "  zelmora-jet verify <bundle.jet | bundle-folder>...\n"
    "      checks each bundle (and a folder's manifest against its bundles)\n";

// Returns 2, while a failed build or a bad bundle returns 1, so scripts can tell the two apart. An
// empty error prints the usage alone.
int Usage(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "zelmora-jet: %s\n", error.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// A file that can't be opened gives an empty vector, not an error, so the bundle code that gets
// the bytes must cope with zero length.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Build(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("build needs a content folder and a bundle folder");
  jetpack::BuildOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--no-manifest")
      options.manifest = false;
    else if (args[i] == "--late-atlases")
      options.lateBoundAtlases = true;
    else
      return Usage("unknown option " + args[i]);
  }
  jetpack::Content content;
  std::string error;
  // A content folder that fails to load counts as a usage mistake and returns 2, while the
  // failures further down return 1.
  if (!content.AddFolder(args[0], error)) return Usage(error);
  // The build is not given the output folder. A build error therefore returns before WriteFolder
  // is reached.
  jetpack::BuildResult result = jetpack::Build(content, options);
  if (!result) {
    std::fprintf(stderr, "zelmora-jet: %s\n", result.error.c_str());
    return 1;
  }
  if (!jetpack::WriteFolder(result, args[1], error)) {
    std::fprintf(stderr, "zelmora-jet: %s\n", error.c_str());
    return 1;
  }
  for (const auto& b : result.bundles) std::printf("%s: %zu bytes\n", b.name.c_str(), b.bytes.size());
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("verify needs bundles or folders");
  int bad = 0;
  for (const std::string& a : args) {
    std::error_code ec;
    std::vector<std::string> problems;
    // A file counts as one bundle. A folder starts again from 0 and counts its .jet entries, and
    // the number serves the printed line only.
    std::size_t bundles = 1;
    // The error_code forms don't throw on a missing path. It falls through to the last branch and
    // becomes a problem like the others.
    if (fs::is_directory(a, ec)) {
      problems = jetpack::VerifyFolder(a);
      bundles = 0;
      for (const auto& e : fs::directory_iterator(a, ec)) bundles += e.path().extension() == ".jet" ? 1 : 0;
    } else if (fs::is_regular_file(a, ec)) {
      if (std::string why = jetpack::VerifyBundle(ReadFile(a)); !why.empty()) problems.push_back(why);
    } else {
      problems.push_back("no such file or folder");
    }
    for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", a.c_str(), p.c_str());
    if (problems.empty())
      std::printf("%s: %zu bundle%s checked, no problem\n", a.c_str(), bundles, bundles == 1 ? "" : "s");
    // Counts arguments with problems, not problems: a folder with three of them adds 1. The loop
    // goes on, so later arguments are still checked.
    bad += problems.empty() ? 0 : 1;
  }
  return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("");
  const std::string command = args.front();
  // With the command gone, args[0] is the first operand for each command, which is why Build reads
  // its options from index 2.
  args.erase(args.begin());
  if (command == "build") return Build(args);
  if (command == "verify") return Verify(args);
  if (command == "list") {
    if (args.size() != 1) return Usage("list needs one bundle");
    std::fputs(jetpack::ListBundle(ReadFile(args[0])).c_str(), stdout);
    return 0;
  }
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Usage("unknown command " + command);
}
