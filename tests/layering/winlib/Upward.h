// A class-library header that reaches up into the file operations: the layering check refuses it.
#include "fileops/CFileOperator.h"
#include "text/TextHelpers.h"
