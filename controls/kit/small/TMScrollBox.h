#pragma once

#include <QScrollArea>
#include <functional>

// A scroll box that reports its scrolling, after it has moved its content.
class TMScrollBox : public QScrollArea
{
public:
    explicit TMScrollBox(QWidget* parent = nullptr);

    std::function<void(TMScrollBox* sender)> OnHScroll;
    std::function<void(TMScrollBox* sender)> OnVScroll;
};
