// A goodness-of-fit metric. Until the diagnostics are built it holds nothing.
#pragma once

class CDiagnostic {};
