// The picker sheet's construction, its two ways to end, and the footer's access request.
#include "picker/qt/WindowPickerSheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "picker/PickerTexts.h"
#include "picker/PreviewAccess.h"
#include "picker/WindowPreview.h"
#include "picker/qt/PickerTileView.h"
#include "views/QtImage.h"

namespace nestora {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont fontOfSize(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// A label of our own text: plain, never markup.
QLabel* makeLabel(std::string_view text, int pixels, QFont::Weight weight, double alpha,
                  QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(text));
    label->setFont(fontOfSize(pixels, weight));
    if (alpha < 1) {
        QPalette pal = label->palette();
        QColor c = pal.color(QPalette::WindowText);
        c.setAlphaF(static_cast<float>(alpha));
        pal.setColor(QPalette::WindowText, c);
        label->setPalette(pal);
    }
    return label;
}

constexpr double secondaryAlpha = 0.55;
constexpr double tertiaryAlpha = 0.35;

}  // namespace

WindowPickerSheet::WindowPickerSheet(std::vector<PickerEntry> entries,
                                     std::function<void(const PickerEntry&)> onPick,
                                     const Platform& platform, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      entries_(std::move(entries)),
      onPick_(std::move(onPick)),
      platform_(platform),
      ax_(platform.ax, platform.systemLog) {
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);
    const bool empty = entries_.empty();

    heading_ = makeLabel(empty ? pickertext::headingWithoutEntries : pickertext::headingWithEntries,
                         15, QFont::DemiBold, 1, this);
    explanation_ = makeLabel(
        empty ? pickertext::explanationWithoutEntries : pickertext::explanationWithEntries, 11,
        QFont::Normal, secondaryAlpha, this);
    explanation_->setWordWrap(true);
    explanation_->setMaximumWidth(pickerlayout::columnWidth);

    grid_ = buildGrid();
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    grid_->setAutoFillBackground(false);
    scroll_->setWidget(grid_);
    // The grid fills exactly the column's width. Qt's scroll bar takes room beside the viewport
    // (it does not float over the content), so when the grid scrolls the sheet grows by the scroll
    // bar's width instead of cutting off the last column.
    const int rows = pickerlayout::rows(entries_.size());
    const bool scrolls = rows > 3;
    // Up to three rows fit by construction; deciding it here spares Qt's scroll area a guess that
    // can leave a scroll bar up over a grid that fits exactly.
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int scrollBarWidth =
        scrolls ? scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_) : 0;
    scroll_->setFixedSize(pickerlayout::columnWidth + scrollBarWidth,
                          pickerlayout::scrollHeight(entries_.size()));

    cancelButton_ = new QPushButton(qs(pickertext::cancel), this);
    cancelButton_->setAutoDefault(false);
    cancelButton_->setDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(previewNotice(), 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(cancelButton_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    const int m = pickerlayout::margin;
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(0);
    column->addWidget(heading_);
    column->addSpacing(10);
    column->addWidget(explanation_);
    column->addSpacing(14);
    column->addWidget(scroll_);
    column->addSpacing(10);
    column->addLayout(footer);

    // The sheet is as tall as its content at its fixed width.
    const int width = pickerlayout::sheetWidth + scrollBarWidth;
    column->activate();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height();
    setFixedSize(width, height);
}

WindowPickerSheet::~WindowPickerSheet() = default;

QWidget* WindowPickerSheet::buildGrid() {
    auto* grid = new QWidget;
    auto* rowsLayout = new QVBoxLayout(grid);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(pickerlayout::gridSpacing);
    rowsLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    const std::size_t columns = pickerlayout::columns;
    for (std::size_t start = 0; start < entries_.size(); start += columns) {
        auto* row = new QHBoxLayout;
        row->setSpacing(pickerlayout::gridSpacing);
        row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        const std::size_t end = std::min(start + columns, entries_.size());
        for (std::size_t i = start; i < end; ++i) {
            auto* tile = new PickerTileView(entries_[i], grid);
            const int index = static_cast<int>(i);
            QPointer<WindowPickerSheet> sheet(this);
            tile->onPick = [sheet, index] {
                if (sheet)
                    sheet->pick(index);
            };
            tiles_.push_back(tile);
            row->addWidget(tile, 0, Qt::AlignTop);
        }
        // A short last row is padded so its tiles sit under the columns above.
        for (std::size_t i = end - start; i < columns; ++i) {
            auto* pad = new QWidget(grid);
            pad->setFixedSize(pickerlayout::tileWidth, 0);
            row->addWidget(pad, 0, Qt::AlignTop);
        }
        rowsLayout->addLayout(row);
    }
    return grid;
}

QWidget* WindowPickerSheet::previewNotice() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (platform_.permissions.screenCapturePreflight()) {
        notice_ = makeLabel(pickertext::previewsOn, 10, QFont::Normal, tertiaryAlpha, box);
        layout->addWidget(notice_, 0, Qt::AlignVCenter);
        return box;
    }
    notice_ = makeLabel(pickertext::previewsOff, 10, QFont::Normal, tertiaryAlpha, box);
    notice_->setWordWrap(true);
    notice_->setFixedWidth(pickerlayout::noticeWidth);
    enableButton_ = new QPushButton(qs(pickertext::enablePreviews), box);
    enableButton_->setAutoDefault(false);
    enableButton_->setFont(fontOfSize(11));
    connect(enableButton_, &QPushButton::clicked, this, [this] { enablePreviews(); });
    layout->addWidget(notice_, 0, Qt::AlignVCenter);
    layout->addWidget(enableButton_, 0, Qt::AlignVCenter);
    return box;
}

void WindowPickerSheet::begin() {
    open();
    raise();
    activateWindow();
}

bool WindowPickerSheet::isOpen() const {
    return !ended_ && isVisible();
}

bool WindowPickerSheet::endSheet() {
    if (ended_)
        return false;
    ended_ = true;
    previewTarget_.reset();
    QDialog::done(QDialog::Rejected);
    // Copies: whoever ends the sheet may let go of it from inside these calls.
    if (auto end = onEnd)
        end();
    return true;
}

void WindowPickerSheet::pick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    const PickerEntry entry = entries_[static_cast<std::size_t>(index)];
    auto handOn = onPick_;
    if (!endSheet())
        return;
    if (handOn)
        handOn(entry);
}

void WindowPickerSheet::cancel() {
    endSheet();
}

void WindowPickerSheet::reject() {
    cancel();
}

void WindowPickerSheet::enablePreviews() {
    // The footer keeps saying icons: a new grant applies only after a relaunch.
    nestora::enablePreviews(platform_.defaults, platform_.permissions, platform_.workspace,
                            platform_.alerts);
}

void WindowPickerSheet::loadPreviews() {
    if (ended_)
        return;
    // Runs on the main thread only while previewTarget_ lives, which this sheet owns.
    WindowPreview::load(platform_, ax_, entries_, previewTarget_,
                        [this](int index, const Image& image) {
                            if (index < 0 || static_cast<std::size_t>(index) >= tiles_.size())
                                return;
                            tiles_[static_cast<std::size_t>(index)]->showPreview(toQImage(image));
                        });
}

}  // namespace nestora
