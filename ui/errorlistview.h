#pragma once

#include <QString>
#include <QTextEdit>

class QPushButton;

// The run panel's list of what stops the program, in plain words; the
// compiler's own text waits under the «Подробнее» ("Details") button at the
// bottom of the list, which shows it below the plain words and hides it again.
class ErrorListView : public QTextEdit
{
    Q_OBJECT

public:
    explicit ErrorListView(QWidget *parent = nullptr);

    // Shows the plain text with the details hidden; empty details: no button.
    void showReport(const QString &plainText, const QString &details = QString());
    bool detailsShown() const { return showingDetails; }
    void setDetailsShown(bool shown);
    QPushButton *detailsButton() const { return button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showText();
    void placeButton();

    QPushButton *button = nullptr;
    QString plain;
    QString details;
    bool showingDetails = false;
};
