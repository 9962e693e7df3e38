#include "ContentView.h"

#include <QLabel>
#include <QVBoxLayout>

ContentView::ContentView(const WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setMinimumSize(760, 620);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("The scanning screen comes later."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
