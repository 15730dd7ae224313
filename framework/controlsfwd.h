#pragma once
// The control classes that form and dialog headers hold pointers to, declared
// once so those headers need not pull in the widgets' own headers.
class CMBSTANDARD;
class SLESTANDARD;
class STDBBROWSER;

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
