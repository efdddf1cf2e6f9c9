// Forced into every source of the data side. Widgets belong to the window
// layers; pretending their global header was already read makes any QtWidgets
// include fail at its first exported class.
#pragma once
#define QTWIDGETSGLOBAL_H
#define Q_WIDGETS_EXPORT DATA_SIDE_CODE_MUST_NOT_INCLUDE_QTWIDGETS
