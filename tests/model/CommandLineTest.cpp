/*
 * Passes argument lists to the command line reader and checks the file names, output directory and
 * silent mode that come out of it. Leading words form a base name, which gets an extension for
 * each of the five files; a file flag replaces one of those names as given, without adding an
 * extension.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "model/JendoMain.h"

namespace {

// Filled by position in the cases; jdt stands before jdc.
struct Expected {
  std::string jdi, jdp, jdh, jdt, jdc, out;
  bool silent;
};

// argv holds pointers into the strings of args, so the program name goes in before they are taken:
// a later insert could move the strings and leave the pointers dangling.
optStruct Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "jendo");
  std::vector<char *> argv;
  for (std::string &a : args) { argv.push_back(a.data()); }
  optStruct opt;
  opt.silent_mode = true;  // must be reset by the reader of the command line
  opt.noisy_mode = true;
  ProcessExecutableArguments(static_cast<int>(argv.size()), argv.data(), opt);
  return opt;
}

TEST(CommandLineTest, FilesDirectoryAndSilentMode) {
  struct Case {
    const char *label;
    std::vector<std::string> args;
    Expected e;
  };
  // Take run -p a -s b: run is the base name, -s sets silent mode but leaves -p in force, and so b
  // replaces a as the jdp name.
  const Case cases[] = {
      {"no arguments", {}, {"model.jdi", "model.jdp", "model.jdh", "model.jdt", "model.jdc", "", false}},
      {"base name words, -o, -s",
       {"my", "basin", "-o", "out/", "-s"},
       {"my basin.jdi", "my basin.jdp", "my basin.jdh", "my basin.jdt", "my basin.jdc", "out/", true}},
      {"flag first leaves the base name empty",
       {"-p", "classes.jdp"},
       {".jdi", "classes.jdp", ".jdh", ".jdt", ".jdc", "", false}},
      {"words after -s continue the flag before it",
       {"run", "-p", "a", "-s", "b"},
       {"run.jdi", "b", "run.jdh", "run.jdt", "run.jdc", "", true}},
      {"a file flag given last stores an empty name",
       {"run", "-p"},
       {"run.jdi", "", "run.jdh", "run.jdt", "run.jdc", "", false}},
      {"words after the base name and -s are dropped",
       {"run", "-s", "extra", "words"},
       {"run.jdi", "run.jdp", "run.jdh", "run.jdt", "run.jdc", "", true}},
      {"every file flag",
       {"m", "-h", "h.jdh", "-t", "t.jdt", "-c", "c.jdc", "-o", "o/"},
       {"m.jdi", "m.jdp", "h.jdh", "t.jdt", "c.jdc", "o/", false}},
      {"a dash word that is no flag is an ordinary word",
       {"-x", "name"},
       {"-x name.jdi", "-x name.jdp", "-x name.jdh", "-x name.jdt", "-x name.jdc", "", false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const optStruct opt = Parse(c.args);
    EXPECT_EQ(opt.jdi_filename, c.e.jdi);
    EXPECT_EQ(opt.jdp_filename, c.e.jdp);
    EXPECT_EQ(opt.jdh_filename, c.e.jdh);
    EXPECT_EQ(opt.jdt_filename, c.e.jdt);
    EXPECT_EQ(opt.jdc_filename, c.e.jdc);
    EXPECT_EQ(opt.output_dir, c.e.out);
    EXPECT_EQ(opt.silent_mode, c.e.silent);
    EXPECT_FALSE(opt.noisy_mode);
    EXPECT_EQ(opt.working_dir, std::filesystem::current_path().string());
  }
}

}  // namespace
