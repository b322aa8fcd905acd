#pragma once

// What the reply to a request can look like, which tells whether a copy of the request may
// be its reply (and so whether the line's echo can be told from it).
enum class ReplyShape {
    MayRepeatRequest, // a Modbus write, a plain play of one segment: answered by its own bytes
    UnlikeRequest,    // no valid reply equals the request
};
