// The version and publisher of the Quendo application, shared by the version resources of
// Quendo.exe and Purgo.exe. The installer reads them from the installed Quendo.exe for the
// Apps & features entry.
#pragma once

#define QUENDO_VERSION_NUMBERS 1, 2, 0, 0
#define QUENDO_VERSION_TEXT "1.2.0.0"
#define QUENDO_COMPANY "Quendo Project"
#define QUENDO_PRODUCT "Quendo"
#define QUENDO_COPYRIGHT "Copyright (C) 2026 Quendo Project"
