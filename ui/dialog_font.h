#pragma once
// The face every template asks for, "宋体" 9 pt: an installed Song face for Chinese, with a
// sans face for Latin runs.

#include <QFont>

QFont DialogFont();
