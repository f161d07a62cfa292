/*
 * Each reader owns one temporary directory and resets the process-wide state around it: the
 * working directory, the global model pointer, the state variable registry and the convolution
 * count. A read passes through a real file on disk into ParseMainInputFile, which fills pModel and
 * Options, so two readers must not be in use at once.
 */
#include "input/MainFileReader.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/MainInputFile.h"
#include "model/Model.h"
#include "processes/Convolution.h"

const char *const AT_END = " (file model.jdi, end of file)";

void ConsoleToStderr() {
  // Flushed first, so buffered text still reaches the old stdout.
  std::cout.flush();
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

std::string At(int line) { return " (file model.jdi, line " + std::to_string(line) + ")"; }

MainFileReader::MainFileReader() {
  _savedWorkingDir = std::filesystem::current_path().string();
  std::filesystem::current_path(_dir.Path());
  CStateVariable::Initialize();
  CmvConvolution::ResetInstanceCount();  // each model numbers its convolution stores from 0
  delete pModel;
  pModel = nullptr;
  Options.silent_mode = false;
  Options.noisy_mode = false;
}

MainFileReader::~MainFileReader() {
  delete pModel;
  pModel = nullptr;
  CStateVariable::Initialize();
  // The destructor body runs before _dir is destroyed, so the process has left the temporary
  // directory by then.
  std::filesystem::current_path(_savedWorkingDir);
}

bool MainFileReader::Read(const std::string &text) {
  delete pModel;  // one model at a time
  pModel = nullptr;
  WriteTextFile("model.jdi", text);
  Options.jdi_filename = "model.jdi";
  return ParseMainInputFile(pModel, Options);
}

bool MainFileReader::ReadFixture(const std::string &name) {
  return Read(ReadTextFile(std::string(JENDO_FIXTURES_DIR) + "/jdi/" + name));
}
