// One fuzz input: the tiny model's five files with one of them replaced,
// read, initialised and run for at most ten steps in this process. Built
// only against the fuzz build of the library, whose error exit throws.
#pragma once

#include <string>

struct FuzzTarget {
  std::string extension;     // of the file under test: "jdi", "jdp", "jdh", "jdc" or "jdt"
  std::string fixture_dir;   // the tiny model's five files
  std::string work_dir;      // the files of each input and the run's output go here
};

// The fixture text of a file of the tiny model.
std::string FixtureFile(const FuzzTarget &t, const std::string &extension);

// Runs the input; gives normally whatever the input does, and only a crash,
// a sanitizer report or a hang reveals a fault.
void RunOneInput(const FuzzTarget &t, const std::string &text);

// Clears what one run leaves for the next: the model, the class, profile and
// channel registries, the aliases, the options and the message counts.
void ResetForNextInput();
