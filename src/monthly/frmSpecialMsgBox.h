#pragma once
// frmSpecialMsgBox: a tall modal list of messages, each in its own colour and
// optionally bold, closed with "OK" or "Cancel". The caller announces how many
// messages come, adds them while the dialog is hidden, shows it modally and
// reads which button closed it.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QPushButton;
class QTextEdit;

namespace tarn {

class frmSpecialMsgBox : public QDialog {
  Q_OBJECT

 public:
  enum Exit { kNotClosed = 0, kCancel = 1, kOk = 2 };

  explicit frmSpecialMsgBox(QWidget* parent = nullptr);

  // Empties the box; IndexMsg, SizeMsg and ExitPush back to 0 (the records
  // stay until SizeMsg is set again).
  void ClearMsg();
  void setTitleMsg(const QString& title);
  QString TitleMsg() const { return title_; }
  // Announces n messages: the records are re-created empty.
  void setSizeMsg(int n);
  int SizeMsg() const { return size_; }
  void setIndexMsg(int index) { index_ = index; }
  int IndexMsg() const { return index_; }
  // Stores message IndexMsg and shows it at the end of the box in its colour
  // (0x00BBGGRR: 255 red, 65280 green, anything else the box's text colour)
  // and weight; a CR LF in the text ends a line. Throws std::out_of_range,
  // changing nothing, when IndexMsg lies outside 1..SizeMsg.
  void AddMsg(const QString& text, std::int32_t colour, bool bold);
  // Repaints the list and widens the dialog to its longest line, within the
  // screen's width (a longer line scrolls sideways). The dialog is resizable:
  // the list follows its edges, "OK" keeps its place at the bottom left and
  // "Cancel" at the bottom right.
  void RefreshRich();
  // 0 until a button closes the dialog; 1 "Cancel" (also Escape and the close
  // box); 2 "OK".
  int ExitPush() const { return exitPush_; }

  void cmdSave_Click();
  void cmdCancel_Click();

 protected:
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeControls();
  void fitToLongestLine();

  struct MessageRecord {
    QString text;
    std::int32_t colour = 0;
    bool bold = false;
  };

  QTextEdit* box_ = nullptr;  // RichTextBox1
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<MessageRecord> records_;  // record i is messages(i + 1)
  QString title_;
  int size_ = 0;
  int index_ = 0;
  int exitPush_ = kNotClosed;
};

}  // namespace tarn
