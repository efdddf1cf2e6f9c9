#pragma once

#include "exchange/cloud/TPHPWeb.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/webstandin/WebStandIn.h"

#include <gtest/gtest.h>
#include <memory>

// A client whose "Cloud.ini" points at a stand-in of the service started on
// 127.0.0.1 for the test, and a user who answers from a script.
class CloudFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The names of the parts of a recorded multipart request, in order; a
    // file part is written "name(file)".
    static QStringList partNames(const WebStandIn::Request& request);
    // What the program's "Temp" folder holds (private folders must be gone).
    static QStringList tempEntries();
    // Every line the program log holds.
    static QString logText();
    // A file in the program folder with the given content; returns its path.
    static QString makeFile(const QString& name, const QByteArray& content);

    ScriptedInteraction ui;
    WebStandIn standIn;
    std::unique_ptr<TPHPWeb> web;
};
