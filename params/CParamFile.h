// A typed parameter table bound to one INI file, written in Shift-JIS bytes whatever the ANSI
// code page, laid out as the Windows private-profile writer lays it out (CProfileText). The
// install engine writes the uninstall record with it; the application's separate uninstaller
// reads that file, so the key layout is an external format:
//
//   string  key="text"          (quoted, nothing escaped)
//   integer key=-5              (decimal)
//   list    keyCount=n, then key000, key001, ... one per element, in list order
//
// Every operation returns true on success; a failure leaves an error code (1 to 15, see the
// table in the source) and an English error text such as "Over Key Length(AddParameter)" in the
// store. A success never clears them. The store only writes: it never reads the file back and
// never removes a key, so a list written shorter than before leaves its old element keys behind;
// only the count key tells how many are valid.
#pragma once

#include "params/ParamEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CModulePath;

class CParamFile {
public:
    // The file is path when that holds at most 259 bytes (relative, absolute or empty: used as
    // it is); otherwise, or when path is absent, the default beside the executable (see
    // MakeDefaultFileName). Falling back records no error.
    explicit CParamFile(const char* path);
    virtual ~CParamFile();

    CParamFile(const CParamFile&) = delete;
    CParamFile& operator=(const CParamFile&) = delete;

    // Declares a parameter; type is a ParamType number. Refused (and nothing added) when, checked
    // in this order: the section is absent or over 31 bytes (6); the key likewise (7); the type
    // is not 1 to 4 (13); the default text is absent or over 4095 bytes (8); 256 parameters are
    // already declared (9); the pair is already declared, ignoring case (10); upper < lower (11);
    // for a string or string list a negative lower limit (11); for a string a default text whose
    // length is outside the limits, for an integer a default outside them (12).
    bool AddParameter(const char* section, const char* key, int type, const char* defaultText,
                      std::int32_t defaultInt, std::int32_t lowerLimit, std::int32_t upperLimit);
    // AddParameter of a string list (isString) or an integer list, with "" and 0 as defaults.
    bool AddArrayParameter(const char* section, const char* key, bool isString,
                           std::int32_t lowerLimit, std::int32_t upperLimit);
    // Replaces the value of a declared string list with a copy of values (an empty list is
    // accepted here and refused when written). Undeclared: 1; not a string list: 13.
    bool SetStrParamValue(const char* section, const char* key,
                          const std::vector<std::string>& values);
    // Position of the parameter in order of declaration, or -1. Letter case is ignored in the
    // multibyte sense: double-byte characters are never split.
    int FindParameter(const char* section, const char* key) const;

    // Writes every declared parameter in order of declaration. A parameter that fails adds its
    // errors to the text and does not stop the others; the result is true only when all were
    // written. With no parameter declared: false, code 1, nothing written.
    bool SaveParam();
    // The writers of one parameter each. A list is written as its count key, then its elements.
    // An empty list (15), a list of more than 1000 elements (15: the element keys have three
    // digits) and a text of more than 4095 bytes (3) are refused before anything of that
    // parameter is written. A failed file write is 4; a failed element write, after the count
    // key, is 15 from the list writer.
    bool SavePlainParamInt(const std::string& section, const std::string& key, std::int32_t value);
    bool SavePlainParamString(const std::string& section, const std::string& key,
                              const std::string& value);
    bool SavePlainParamIntArray(const std::string& section, const std::string& key,
                                const std::vector<std::int32_t>& values);
    bool SavePlainParamStringArray(const std::string& section, const std::string& key,
                                   const std::vector<std::string>& values);

    // Records error code (1 to 15; others change nothing) with its table text followed by
    // "(operation)" when operation is present and at most 79 bytes long. With accumulate the
    // text is appended after "\r\n"; otherwise it replaces the old text.
    void SetErrorMessage(int code, const char* operation, bool accumulate);
    void ClearErrorMessage();

    // 0 until the first error; afterwards the code of the most recent one.
    std::uint16_t GetLastErrorCode() const { return lastErrorCode_; }
    // "" until the first error; after a SaveParam run the errors of that run, each after "\r\n".
    const std::string& GetErrorMessage() const { return errorMessage_; }
    const std::string& GetFilePath() const { return filePath_; }
    std::size_t GetParameterCount() const { return parameters_.size(); }
    // Null when index is out of range.
    const ParamEntry* GetParameter(std::size_t index) const;

    // The executable's folder, "\" and its file name with everything from the first "." replaced
    // by ".ini" (".ini" appended when it has no "."): D:\Tools\setup.full.exe gives
    // D:\Tools\setup.ini. When the command line yields no folder or file name, the executable's
    // path as the loader reports it is used the same way; failing that too, the result is "".
    static std::string MakeDefaultFileName();
    static std::string MakeDefaultFileName(const CModulePath& module);

private:
    bool WriteValue(const std::string& section, const std::string& key, const std::string& text);
    // WriteValue of the text that makeText makes, with a failure reported as operation's.
    template <typename MakeText>
    bool SaveValue(const std::string& section, const std::string& key, const char* operation,
                   MakeText makeText);
    template <typename Value, typename ElementWriter>
    bool SaveList(const std::string& section, const std::string& key,
                  const std::vector<Value>& values, const char* operation,
                  ElementWriter writeElement);

    std::string filePath_;
    std::uint16_t lastErrorCode_ = 0;
    std::string errorMessage_;
    bool accumulate_ = false;
    std::vector<ParamEntry> parameters_;
};
