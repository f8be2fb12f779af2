// A file operator that takes the paths in links for junctions or symbolic links. Wine 8.0 cannot
// make a reparse point (see FileOperatorLinkTest), so a real folder or file stands in for one and
// the attribute the operator reads marks it.
#pragma once

#include "fileops/CFileOperator.h"

#include <set>
#include <string>

class LinkMarkingOperator : public CFileOperator {
public:
    std::set<std::string> links;

protected:
    DWORD EntryAttributes(const std::string& path, DWORD attributes) const override {
        if (attributes != INVALID_FILE_ATTRIBUTES && links.count(path) != 0)
            attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        return attributes;
    }
};
