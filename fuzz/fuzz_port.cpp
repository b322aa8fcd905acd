/*
 * Opens the port on a pseudo-terminal that is created once and kept for the whole process, then
 * routes the port's I/O to the scripted far side, which must outlive the FuzzPort that refers to
 * it.
 */
#include "fuzz_port.h"

#include "link/serial_port.h"
#include "sim/pseudo_terminal.h"

namespace {

PseudoTerminal& Terminal() {
    static PseudoTerminal terminal;
    Check(terminal.IsOpen(), "a pseudo-terminal for the port");
    return terminal;
}

} // namespace

FuzzPort::FuzzPort(ScriptedFarSide& farSide) : m_farSide(farSide) {
    Check(OpenPort(Terminal().SlavePath().c_str(), 9600) == 1, "the port opens");
    SetPortIo(&m_farSide);
}

FuzzPort::~FuzzPort() {
    SetPortIo(nullptr);
}

void FuzzPort::CheckExchange(std::chrono::milliseconds bound) const {
    Check(m_farSide.Elapsed() <= bound, "no exchange outlasts its time-outs");
    Check(!PortLineLost() || m_farSide.Failed(), "a lost line is reported only after one");
}
