/*
 * Asks the link for a quiet line only after a failed exchange.
 */
#include "quiet_line.h"

#include "link/serial_port.h"

void EndExchange(bool validReply) {
    if (!validReply)
        KeepPortQuiet(kLongestReplyWindow);
}
