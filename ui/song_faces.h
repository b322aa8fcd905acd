#pragma once
// The installed faces that stand in for "宋体", the face every template asks for, best first.

#include <QStringList>

QStringList SongFaces();
