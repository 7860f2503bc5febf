#pragma once

#include <QLayout>
#include <QList>

// The workspace places every widget itself (surfaces, panel widgets, tab
// controls). This layout only makes the widgets children of the window and
// keeps them listed; it never moves or sizes them and asks for no room, so
// the window can be resized freely. Widgets added later lie above earlier ones.
class ManualLayout : public QLayout
{
    Q_OBJECT

public:
    explicit ManualLayout(QWidget *parent = nullptr);
    ~ManualLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> items;
};
