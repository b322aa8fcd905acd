/*
 * Both functions look up a source text and translate it under its context, returning an empty
 * string early when there is none.
 */
#include "ui/resource_text.h"

#include "res/strings.h"

#include <QCoreApplication>

#include <string>

QString TemplateText(const DialogTemplate& dialogTemplate, const char* text) {
    if (text == nullptr || *text == '\0')
        return {};
    return QCoreApplication::translate(dialogTemplate.context, text);
}

QString LoadString(int id) {
    const std::string_view text = LoadStringResource(id);
    if (text.empty())
        return {};
    // translate() needs a terminated string, which a string_view does not promise, hence the copy.
    return QCoreApplication::translate(kStringTableContext, std::string(text).c_str());
}
