// One declared parameter of a CParamFile, and the parameter types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The numbers are those the callers pass to CParamFile::AddParameter.
enum ParamType : std::int32_t {
    ParamString = 1,      // the value is the first element of stringValues
    ParamInt = 2,         // the value is the first element of intValues
    ParamStringArray = 3, // the value is the whole of stringValues
    ParamIntArray = 4,    // the value is the whole of intValues
};

// A plain value: copying it copies every field, the lists included.
struct ParamEntry {
    std::string section; // at most 31 bytes
    std::string key;     // at most 31 bytes
    ParamType type = ParamString;
    std::vector<std::string> stringValues;
    std::string defaultText; // at most 4095 bytes
    std::vector<std::int32_t> intValues;
    std::int32_t defaultInt = 0;
    // Checked against the default at declaration only; never applied to values set later.
    std::int32_t lowerLimit = 0;
    std::int32_t upperLimit = 0; // never below lowerLimit
};
