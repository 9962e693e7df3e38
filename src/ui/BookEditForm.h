#pragma once

#include "BookEditFields.h"

#include <QDialog>
#include <QList>
#include <QUuid>

#include <functional>

class ClearableTextField;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The sheet in which the user completes or corrects one scanned book by
// hand. It works on text copies of the details made when it opens; only
// Save turns them into a record and hands it to onSave. Cancel discards.
class BookEditForm : public QDialog
{
    Q_OBJECT

public:
    using SaveAction = std::function<void(const BookMetadata &)>;

    BookEditForm(const ScannedBook &book, SaveAction onSave, QWidget *parent = nullptr);

    QUuid bookId() const { return m_id; }
    // What the fields hold now.
    BookEditFields fields() const;

    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addAuthorButton() const { return m_addAuthor; }
    // The fields by title, as shown ("Title", "Author 2 (Family, Given)", ...).
    ClearableTextField *field(const QString &title) const;
    // The markers shown now, by the titles of their rows.
    QStringList missingRows() const;

public slots:
    void save();
    void addAuthor();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row
    {
        ClearableTextField *field;
        QLabel *marker;
    };

    QWidget *makeSections();
    QWidget *makeButtons();
    Row addRow(QVBoxLayout *section, const QString &title, const QString &text);
    void addAuthorRow(const QString &text);
    void update();

    QUuid m_id;
    QString m_isbn;
    SaveAction m_onSave;
    BookEditFields m_initial;

    Row m_title {};
    Row m_subtitle {};
    QList<Row> m_authors;
    Row m_publisher {};
    Row m_place {};
    Row m_year {};
    Row m_pages {};
    Row m_url {};
    Row m_tags {};
    Row m_note {};
    QVBoxLayout *m_authorRows = nullptr;
    QPushButton *m_addAuthor = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
