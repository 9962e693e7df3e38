#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

// Receives the events of one XML document, element names as written (prefix
// included). Character data in CDATA sections is never delivered: the
// catalogue readers do not gather it.
class XMLHandler
{
public:
    virtual ~XMLHandler() = default;
    virtual void startElement(QStringView name, const QXmlStreamAttributes &attributes) = 0;
    virtual void characters(QStringView text) = 0;
    virtual void endElement(QStringView name) = 0;
    // True once the handler holds more than one answer may (see CatalogueLimits).
    virtual bool overfull() const = 0;
};

namespace XMLEvents {

// Streams a response body through the handler, with namespace processing off.
// False when the body is not well-formed XML, declares entities of its own,
// or goes past a bound (size, depth, characters delivered, entries held); the
// handler's state is then incomplete and must not be used.
bool read(const QByteArray &body, XMLHandler &handler);

// The value of the attribute with this name as written (prefix included), or
// absent when the element has none.
std::optional<QString> attribute(const QXmlStreamAttributes &attributes, QStringView name);

} // namespace XMLEvents
