#pragma once
// The texts of res/ in the interface's language. The tables hold the Chinese source texts;
// Qt's translation gives them in the language whose translator is installed, else as they are.

#include "res/dialog_template.h"

#include <QString>

// A caption or control text of the template, or a field's name; empty for nullptr.
QString TemplateText(const DialogTemplate& dialogTemplate, const char* text);

// Entry `id` of the string table; empty when the table has none.
QString LoadString(int id);
