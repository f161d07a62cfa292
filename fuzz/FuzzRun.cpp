/*
 * Runs the whole model once on one input text, inside the current process. The text takes the
 * place of one file of the tiny model, the fixture supplies the others, and the set is written to
 * the work directory, parsed, initialized and stepped from time zero to the finish. Model, classes
 * and options are global state, so a reset comes before and after each run.
 */
#include "FuzzRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "properties/AquiferStack.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "routing/ChannelXSect.h"

namespace {
constexpr int MAX_FUZZ_STEPS = 10;  // however long a mutated :Duration asks for

const char *const kExtensions[] = {"jdi", "jdp", "jdh", "jdc", "jdt"};

// A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}
}  // namespace

std::string FixtureFile(const FuzzTarget &t, const std::string &extension) {
  return ReadFile(t.fixture_dir + "/tiny." + extension);
}

void ResetForNextInput() {
  CModel *model = pModel;
  // The global is cleared before the delete, so that nothing run by the destructor can reach the
  // dying model through it. On the first input it may be null, which delete accepts.
  pModel = nullptr;
  delete model;
  CSoilClass::DestroyAllSoilClasses();
  CVegetationClass::DestroyAllVegClasses();
  CLandUseClass::DestroyAllLUClasses();
  CTerrainClass::DestroyAllTerrainClasses();
  CSoilProfile::DestroyAllSoilProfiles();
  CAquiferStack::DestroyAllAqStacks();
  CChannelXSect::DestroyAllChannelXSections();
  CStateVariable::Destroy();
  ResetRecordedMessages();
  g_suppress_warnings = false;
  // This wipes the file names and output directory too, so they have to be set after the reset.
  Options = optStruct();
}

void RunOneInput(const FuzzTarget &t, const std::string &text) {
  ResetForNextInput();
  const std::string base = t.work_dir + "/tiny";
  for (const char *ext : kExtensions) {
    // With extension "jdp", tiny.jdp gets the text and the other four are copied afresh from the
    // fixture.
    WriteFile(base + "." + ext, ext == t.extension ? text : FixtureFile(t, ext));
  }
  const std::string out = t.work_dir + "/out/";
  std::filesystem::create_directories(out);

  Options.jdi_filename = base + ".jdi";
  Options.jdp_filename = base + ".jdp";
  Options.jdh_filename = base + ".jdh";
  Options.jdc_filename = base + ".jdc";
  Options.jdt_filename = base + ".jdt";
  Options.output_dir = out;
  g_output_directory = out;
  Options.silent_mode = true;
  Options.version = JENDO_VERSION_TEXT;
  // Truncates the file, so messages of an earlier input don't carry over.
  WriteFile(out + ERRORS_FILE_NAME, "");

  // Only JendoFuzzExit counts as a handled stop, at whichever step it is thrown; another exception
  // type passes on to the caller.
  try {
    CStateVariable::Initialize();
    ParseInputFiles(pModel, Options);
    CheckForErrorWarnings();
    // With a timestep of 1, a duration of 365 becomes 10, while 3 stays 3.
    Options.duration = std::min(Options.duration, MAX_FUZZ_STEPS * Options.timestep);
    pModel->Initialize(Options);
    time_struct tt;
    RunTimeZero(*pModel, Options, tt);
    RunTimeLoop(*pModel, Options, tt);
    FinishRun(*pModel, Options, tt, 0, 0);
  } catch (const JendoFuzzExit &) {
    // the system's own stop: the input is handled
  }
  // Reached after a full run and after a caught stop, so the last input's model is freed as well.
  ResetForNextInput();
}
