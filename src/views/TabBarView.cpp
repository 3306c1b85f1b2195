// Tab items are rebuilt on every setTabs. The old ones are deleted later, not at once, because
// setTabs is usually called from inside the click handler of one of them.
#include "views/TabBarView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <cmath>

namespace nestora {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TabBarView::TabBarView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);

    tabsLayout_ = new QHBoxLayout();
    tabsLayout_->setContentsMargins(0, 0, 0, 0);
    tabsLayout_->setSpacing(4);
    layout->addLayout(tabsLayout_);

    addButton_ = makeButton(this, QStringLiteral("+"));
    addButton_->setObjectName(QStringLiteral("addButton"));
    addButton_->setToolTip(QStringLiteral("Zezaziz a new app"));
    connect(addButton_, &QAbstractButton::clicked, this, [this] {
        if (onAdd)
            onAdd();
    });
    layout->addWidget(addButton_);
    layout->addStretch(1);

    exitButton_ = makeButton(this, QStringLiteral("⤡"));
    exitButton_->setObjectName(QStringLiteral("exitFullScreenButton"));
    exitButton_->setToolTip(QStringLiteral("Exit full screen"));
    exitButton_->setVisible(false);
    connect(exitButton_, &QAbstractButton::clicked, this, [this] {
        if (onExitFullScreen)
            onExitFullScreen();
    });
    layout->addWidget(exitButton_);
}

void TabBarView::setTabs(const std::vector<TabPresentation>& tabs,
                         std::optional<int> selectedIndex) {
    for (const Item& item : items_) {
        tabsLayout_->removeWidget(item.widget);
        item.widget->hide();
        item.widget->deleteLater();
    }
    items_.clear();
    selected_ =
        selectedIndex && *selectedIndex >= 0 && *selectedIndex < static_cast<int>(tabs.size())
            ? selectedIndex
            : std::nullopt;

    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const int index = static_cast<int>(i);
        Item item;
        item.widget = new QWidget(this);
        item.widget->setObjectName(QStringLiteral("tabItem"));
        item.widget->setMaximumWidth(maximumTabWidth);
        auto* row = new QHBoxLayout(item.widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);

        auto* release = makeButton(item.widget, QStringLiteral("×"));
        release->setObjectName(QStringLiteral("releaseButton"));
        release->setToolTip(QStringLiteral("Release"));

        auto* title = makeButton(item.widget, QString());
        title->setObjectName(QStringLiteral("tabTitle"));
        title->setToolButtonStyle(Qt::ToolButtonTextOnly);
        title->setCheckable(false);
        QFont font = title->font();
        font.setBold(selected_ == index);
        title->setFont(font);
        // Long titles are cut so that the whole item stays within the maximum tab width.
        const int room = maximumTabWidth - release->sizeHint().width() - 16;
        const QString full = QString::fromStdString(tabs[i].title);
        const QString shown = QFontMetrics(font).elidedText(full, Qt::ElideRight, room);
        // Button texts treat "&" as a mnemonic marker; a window title is shown as it is.
        title->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));

        connect(title, &QAbstractButton::clicked, this, [this, index] {
            if (onSelect)
                onSelect(index);
        });
        connect(release, &QAbstractButton::clicked, this, [this, index] {
            if (onRelease)
                onRelease(index);
        });
        row->addWidget(title);
        row->addWidget(release);
        tabsLayout_->addWidget(item.widget);
        item.title = title;
        item.release = release;
        items_.push_back(item);
    }
}

void TabBarView::setExitButtonVisible(bool visible, double width) {
    exitButton_->setVisible(visible);
    if (visible && width > 0)
        exitButton_->setFixedWidth(static_cast<int>(std::lround(width)));
}

QAbstractButton* TabBarView::tabButton(int index) const {
    if (index < 0 || index >= tabCount())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].title;
}

QAbstractButton* TabBarView::releaseButton(int index) const {
    if (index < 0 || index >= tabCount())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].release;
}

QWidget* TabBarView::tabItem(int index) const {
    if (index < 0 || index >= tabCount())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].widget;
}

}  // namespace nestora
