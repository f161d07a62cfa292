// Model structure: the soil model that creates the model, the lake store,
// aquifer and snow layers, aliases, HRU groups and aggregated variables.
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "input/MainFileCommands.h"
#include "model/HRUGroup.h"
#include "model/Model.h"

namespace {

void SoilModel(const Words &s, int Len, MainFileState &st) {
  soil_model sm = SOIL_ONE_LAYER;
  if (!SOIL_MODEL_KEYWORDS.Find(s[1], sm)) {
    ExitGracefully("ParseMainInputFile: Unrecognized Soil model", EXIT_BAD_INPUT);
    // Keeps a model from being created from a word that was not recognized.
    return;
  }
  // One layer unless the keyword says otherwise: two for SOIL_TWO_LAYER, and for SOIL_MULTILAYER
  // the third word, so ":SoilModel SOIL_MULTILAYER 6" gives 6.
  int layers = 1;
  if (sm == SOIL_TWO_LAYER) { layers = 2; }
  if (sm == SOIL_MULTILAYER) {
    if (!st.HasWords(Len, 3, ":SoilModel")) { return; }  // the layer count
    layers = FiniteInteger(s[2], ":SoilModel SOIL_MULTILAYER layer count");
  }
  // The options are filled in before the model is created, because its constructor is given them.
  st.Options.soil_representation = sm;
  st.Options.num_soil_layers = layers;
  st.pModel = new CModel(sm, layers, st.Options);
}

void LakeStorage(const Words &s, int, MainFileState &st) {
  // The call returns the type and writes the layer into tmpLev[0]. The first slots of the two
  // arrays then serve as a list of length 1.
  st.tmpS[0] = CStateVariable::StringToSVType(s[1], st.tmpLev[0], true);
  st.pModel->AddStateVariables(st.tmpS, st.tmpLev, 1);
  st.pModel->SetLakeStorage(st.tmpS[0], st.tmpLev[0]);
}

void AquiferLayers(const Words &s, int, MainFileState &st) {
  st.pModel->AddAquiferStateVars(FiniteInteger(s[1], ":AquiferLayers"));
}

void MultilayerSnow(const Words &s, int, MainFileState &st) {
  st.pModel->SetNumSnowLayers(FiniteInteger(s[1], ":MultilayerSnow"));
}

// last_word is inclusive. ":DefineHRUGroups A B" has Len 3 and passes 2, which makes both groups;
// the singular command passes 1, so a further word is ignored.
void DefineHRUGroups(const Words &s, int last_word, MainFileState &st) {
  for (int i = 1; i <= last_word; i++) {
    // The count is read before the group is added, so the first group in an empty model gets
    // number 0.
    st.pModel->AddHRUGroup(new CHRUGroup(s[i], st.pModel->GetNumHRUGroups()));
  }
}

// Works through CStateVariable alone, so it can stand before :SoilModel.
void Alias(const Words &s, int, MainFileState &) { CStateVariable::AddAlias(s[1], s[2]); }

void AggregatedVariable(const Words &s, int Len, MainFileState &st) {
  int layer = -1;
  const sv_type typ = CStateVariable::StringToSVType(s[1], layer, true);
  // A line of four or more words falls back on "ALL" too.
  const std::string group = Len == 3 ? s[2] : "ALL";
  st.pModel->SetAggregatedVariable(typ, layer, group);
}

}  // namespace

void AddStructureCommands(std::vector<CommandRow> &rows) {
  using M = ModelNeed;
  // Marked NONE because this command creates the model that the RECORDED rows work on.
  rows.push_back({{":SoilModel"}, 2, M::NONE, "Soil Model", SoilModel});
  rows.push_back({{":LakeStorage"}, 2, M::RECORDED, "Lake Storage", LakeStorage});
  rows.push_back({{":AquiferLayers"}, 2, M::RECORDED, "Number of Aquifer Layers", AquiferLayers});
  rows.push_back({{":MultilayerSnow"}, 2, M::RECORDED, nullptr, MultilayerSnow});
  rows.push_back({{":DefineHRUGroup"}, 2, M::RECORDED, "Defining HRU Group",
                  [](const Words &s, int, MainFileState &st) { DefineHRUGroups(s, 1, st); }});
  rows.push_back({{":DefineHRUGroups"}, 2, M::RECORDED, "Defining HRU Groups",
                  [](const Words &s, int Len, MainFileState &st) { DefineHRUGroups(s, Len - 1, st); }});
  // The 3 covers s[1] and s[2], which the handler reads without a check of its own.
  rows.push_back({{":Alias"}, 3, M::NONE, "Alias", Alias});
  // Either word is accepted and changes nothing.
  rows.push_back({{":StorageVars", ":StateVariables"}, 1, M::NONE, "State Variables (OBSOLETE)",
                  [](const Words &, int, MainFileState &) {}});
  rows.push_back({{":AggregatedVariable"}, 2, M::RECORDED, "Aggregated Variable", AggregatedVariable});
}
