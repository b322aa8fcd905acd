#pragma once
// What a request or reply means, in the words of the traffic log: the faults the tool tests
// replies for, and a configuration block in one line.

#include "bytes.h"
#include "config_block.h"
#include "reply_window.h"

#include <string>
#include <string_view>

// Appends `note` to the notes of one record, separated by ", "; an empty note adds nothing.
void AddNote(std::string& notes, std::string_view note);

// What is wrong with `reply` (every byte read for it, at least one) as a reply of `kind` to
// `request`, as notes separated by ", "; for a configuration read, the block it carries.
// Empty when nothing is wrong.
std::string JudgeReply(ReplyKind kind, const Bytes& request, const Bytes& reply);

// What a request carries beyond its bytes: the block of a configuration write; else empty.
std::string DescribeRequest(const Bytes& request);

// "rate 9600, ID 1, unified: mode 0 close-once, queue, stop on open off, RS-485 off, MP3 off,
// spare off", or the per-channel fields when the unified mark is not set.
std::string DescribeConfigBlock(const ConfigBlock& block);
