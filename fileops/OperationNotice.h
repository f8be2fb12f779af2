// The record whose address travels as lParam of a file-operation note.
#pragma once

// Both texts are zero-terminated ANSI; neither is null while a note is sent (an absent text is
// sent as ""). The record and its texts belong to the sender and are valid only during the
// send: the receiver copies what it keeps.
struct OperationNotice {
    const char* operation; // such as "CopyFile" or "Divide"
    const char* path;      // the file or folder concerned
};
