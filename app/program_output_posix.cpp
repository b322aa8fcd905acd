/*
 * Writes the text to a standard stream and flushes it at once, so that a failed write is found
 * here and its reason returned.
 */
#include "app/program_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

QString ShowProgramOutput(OutputKind kind, const QString& text, UiLanguage) {
    std::FILE* stream = kind == OutputKind::Information ? stdout : stderr;
    const QString shown = kind == OutputKind::Information ? text : QStringLiteral("orvantis: ") + text;
    std::fputs(shown.toLocal8Bit().constData(), stream);
    errno = 0;
    if (std::fflush(stream) == 0 && std::ferror(stream) == 0)
        return {};
    // A failure marked on the stream before the flush can leave errno at 0; EIO then gives the
    // reason.
    const int error = errno;
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}
