#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Test cases are written as JSON text; a typo in a case must fail loudly, not read as {}.
inline QJsonDocument parseJsonText(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test case: %s: %s", text.constData(), qPrintable(error.errorString()));
    return document;
}

inline QJsonObject jsonObject(const QByteArray& text)
{
    return parseJsonText(text).object();
}

inline QJsonArray jsonArray(const QByteArray& text)
{
    return parseJsonText(text).array();
}
