#include "XMLEvents.h"

#include "CatalogueLimits.h"

#include <QXmlStreamReader>

namespace XMLEvents {

bool read(const QByteArray &body, XMLHandler &handler)
{
    if (body.size() > CatalogueLimits::maxBodySize)
        return false;
    QXmlStreamReader xml(body);
    // Undeclared prefixes such as "srw:" would fail the whole document otherwise.
    xml.setNamespaceProcessing(false);
    int depth = 0;
    qsizetype characters = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Qt hands all text expanded from entity references over as one
            // piece, so a few kilobytes of references could demand gigabytes.
            // Catalogues declare no entities of their own.
            if (!xml.entityDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > CatalogueLimits::maxDepth)
                return false;
            handler.startElement(xml.qualifiedName(), xml.attributes());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            handler.endElement(xml.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            characters += xml.text().size();
            if (characters > CatalogueLimits::maxCharacters)
                return false;
            if (!xml.isCDATA())
                handler.characters(xml.text());
            break;
        default:
            break;
        }
        if (handler.overfull())
            return false;
    }
    return !xml.hasError();
}

std::optional<QString> attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().toString();
    }
    return std::nullopt;
}

} // namespace XMLEvents
