#include "model/Model.h"

void MassEnergyBalance(CModel *, const optStruct &, const time_struct &) {}
