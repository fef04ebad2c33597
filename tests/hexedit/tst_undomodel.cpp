// Random editing from fixed seeds against a plain model of the document:
// typed digits and characters in both fields, insert mode on and off,
// selections, Unicode mode on and off, the editing operations, and undo and
// redo at random points. After every operation the bytes equal the model's,
// and a copy kept only from OnDataEdited equals them too. At the end undo
// takes everything back (original bytes, not Modified, no change marks) and
// redo brings it all back.
//
// SORVANE_MODEL_OPS sets the number of operations per seed (default 3000;
// 1000000 for a long run, with QTEST_FUNCTION_TIMEOUT raised above its
// default five minutes).
#include "hexeditor.h"
#include "testsupport.h"

#include <QtTest>
#include <random>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;

class TModelEditor : public THexEditor {
public:
    // True while the editor's FModifiedBytes is not empty; after the final undo it must be false.
    bool HasChangeMarks() const { return !FModifiedBytes.Empty(); }
};

// One user action as the model sees it: the bytes [Pos, Pos + Old.size())
// became New, and Modified was ModifiedBefore before it.
struct TAction {
    int Pos = 0;
    TBytes Old;
    TBytes New;
    bool ModifiedBefore = false;
};

// Trims the common prefix, then the common suffix, and keeps only what lies between. For example,
// before {1,2,3,4} and after {1,9,4} give head 1 and tail 1, so Pos 1, Old {2,3}, New {9}.
TAction Diff(const TBytes &before, const TBytes &after, bool modifiedBefore)
{
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    // The bounds stop the suffix from reusing prefix bytes. For example, before {5,5} and after
    // {5,5,5} give head 2 and tail 0, so New is {5} at 2 and Old is empty.
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {int(head), TBytes(before.begin() + head, before.end() - tail),
            TBytes(after.begin() + head, after.end() - tail), modifiedBefore};
}

// Replaces from.size() bytes at pos with to. Undo calls it with New→Old and redo with Old→New, so
// pos + from.size() must lie within bytes.
void Apply(TBytes &bytes, int pos, const TBytes &from, const TBytes &to)
{
    bytes.erase(bytes.begin() + pos, bytes.begin() + pos + int(from.size()));
    bytes.insert(bytes.begin() + pos, to.begin(), to.end());
}

class TModelRun {
public:
    // The OnDataEdited handler is attached only after LoadBytes, so FShadow starts from the
    // initial bytes and follows only the edits made after that.
    TModelRun(unsigned seed, const TBytes &initial) : FRandom(seed), FModel(initial), FShadow(initial)
    {
        FEditor.resize(700, 300);
        FEditor.Loaded();
        FEditor.SetMaxUndo(0);
        QByteArray bytes(reinterpret_cast<const char *>(initial.data()), int(initial.size()));
        LoadBytes(FEditor, bytes);
        FShadow = initial;
        // Replaces oldCount shadow bytes at pos with the newCount bytes the editor now holds
        // there. For example, pos 4, oldCount 2, newCount 1 drops shadow bytes 4 and 5 and puts in
        // the single byte now at 4.
        FEditor.OnDataEdited = [this](int pos, int oldCount, int newCount) {
            TBytes now(std::size_t(newCount), 0);
            // A pure removal (newCount 0) reads nothing and leaves the vector empty.
            if (newCount > 0)
                FEditor.ReadBuffer(now.data(), pos, newCount);
            FShadow.erase(FShadow.begin() + pos, FShadow.begin() + pos + oldCount);
            FShadow.insert(FShadow.begin() + pos, now.begin(), now.end());
        };
    }

    // One random operation; false (with a message) when the editor and the
    // model disagree afterwards.
    bool Step(QString &failure)
    {
        // Out of 100: 0–7 undo, 8–11 redo, 12–14 Insert key, 15–16 Unicode switch, and 17–99 an
        // edit, where choice also picks the kind of edit.
        const int choice = Below(100);
        // Cleared so a failure message names only this step.
        FLastOperation.clear();
        if (choice < 8)
            UndoOne();
        else if (choice < 12)
            RedoOne();
        else if (choice < 15)
            ToggleInsertMode();
        else if (choice < 17)
            ToggleUnicode();
        else
            Edit(choice);
        return Check(failure);
    }

    bool UndoAll(QString &failure)
    {
        // Each intermediate state is checked. Once the model has nothing left to undo, the editor
        // must not be able to undo either.
        while (!FUndo.empty()) {
            UndoOne();
            if (!Check(failure))
                return false;
        }
        if (FEditor.CanUndo()) {
            failure = QStringLiteral("CanUndo after the model's first state");
            return false;
        }
        return true;
    }

    bool RedoAll(QString &failure)
    {
        while (!FRedo.empty()) {
            RedoOne();
            if (!Check(failure))
                return false;
        }
        // The comma expression sets the message and yields false only when CanRedo is still true.
        return !FEditor.CanRedo() || (failure = QStringLiteral("CanRedo after the last state"), false);
    }

    TModelEditor &Editor() { return FEditor; }
    const TBytes &Model() const { return FModel; }
    // The number of undo steps the model holds.
    int Actions() const { return int(FUndo.size()); }

private:
    // Uniform in [0, n-1]. Callers pass n ≥ 1, for example Below(Size()) only after checking that
    // the size is not zero.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }
    int Size() const { return int(FModel.size()); }
    int Unit() const { return FEditor.BytesPerUnit(); }

    TBytes EditorBytes()
    {
        TBytes bytes(std::size_t(FEditor.DataSize()), 0);
        if (!bytes.empty())
            FEditor.ReadBuffer(bytes.data(), 0, int(bytes.size()));
        return bytes;
    }

    // Checks in order: bytes against the model, then the shadow, then Modified, then
    // CanUndo/CanRedo. Only the first mismatch is reported. The result is failure.isEmpty(), so
    // the caller must pass an empty string.
    bool Check(QString &failure)
    {
        const TBytes actual = EditorBytes();
        const auto hex = [](const TBytes &b) {
            return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())).toHex());
        };
        if (actual != FModel)
            failure = QStringLiteral("bytes differ after %1:\n%2\nexpected\n%3").arg(FLastOperation, hex(actual), hex(FModel));
        else if (FShadow != actual)
            failure = QStringLiteral("OnDataEdited lost track after %1").arg(FLastOperation);
        else if (FEditor.Modified() != FModified)
            failure = QStringLiteral("Modified is %1 after %2").arg(FEditor.Modified()).arg(FLastOperation);
        else if (FEditor.CanUndo() != !FUndo.empty() || FEditor.CanRedo() != !FRedo.empty())
            failure = QStringLiteral("CanUndo/CanRedo disagree after %1").arg(FLastOperation);
        return failure.isEmpty();
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&FEditor, Qt::Key(key), modifiers);
    }

    // A press with key code 0 and only text, so the editor sees a typed character rather than a
    // particular key. No release event is sent.
    void TypeChar(char16_t ch)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(&FEditor, &press);
    }

    // In Unicode mode the character field has no cell for the append
    // position behind an odd byte.
    bool CharFieldReaches(int pos) const { return !(FEditor.UnicodeChars() && pos == Size() && Size() % 2 != 0); }

    void Place(int pos, bool inCharField, bool secondDigit = false)
    {
        // secondDigit moves one column right, to the low-nibble cell of the byte.
        TGridCoord cell = FEditor.GetCursorAtPos(pos, inCharField);
        if (secondDigit)
            ++cell.X;
        // As a click elsewhere: a selection left by the previous operation goes.
        FEditor.SetSelEnd(-1);
        FEditor.MoveColRow(cell.X, cell.Y, true, true);
    }

    // The key is sent even when the model has nothing to undo. In that case the editor must change
    // nothing, which Check then confirms.
    void UndoOne()
    {
        FLastOperation = QStringLiteral("undo");
        Key(Qt::Key_Z, Qt::ControlModifier);
        if (FUndo.empty())
            return;
        TAction action = std::move(FUndo.back());
        FUndo.pop_back();
        Apply(FModel, action.Pos, action.New, action.Old);
        // Undo restores the Modified state saved when the action was recorded.
        FModified = action.ModifiedBefore;
        FRedo.push_back(std::move(action));
    }

    void RedoOne()
    {
        FLastOperation = QStringLiteral("redo");
        // Ctrl+Y and Ctrl+Shift+Z are picked at random; both must redo.
        if (Below(2))
            Key(Qt::Key_Y, Qt::ControlModifier);
        else
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        if (FRedo.empty())
            return;
        TAction action = std::move(FRedo.back());
        FRedo.pop_back();
        Apply(FModel, action.Pos, action.Old, action.New);
        // After a redo the document counts as modified, whatever it was before.
        FModified = true;
        FUndo.push_back(std::move(action));
    }

    void ToggleInsertMode()
    {
        FLastOperation = QStringLiteral("Insert key");
        // Clamps the random position to the last byte. For example, size 10 and a draw of 10 give
        // 9. max(0, …) covers the empty document, where Size() - 1 is -1. The key changes no
        // bytes, but later steps read InsertMode.
        Place(std::max(0, std::min(Below(Size() + 1), Size() - 1)), false);
        Key(Qt::Key_Insert);
    }

    void ToggleUnicode()
    {
        FLastOperation = QStringLiteral("Unicode switch");
        // With an odd size the switch is skipped and the step changes nothing.
        if (Size() % 2 == 0)
            FEditor.SetUnicodeChars(!FEditor.UnicodeChars());
    }

    // Runs one editing operation; `expected` is the model after it and
    // `records` whether the control records an undo step for it.
    void Edit(int choice)
    {
        // before is kept for Diff. The helpers apply their change to after and return whether the
        // editor records an undo step.
        const TBytes before = FModel;
        TBytes after = FModel;
        bool records = false;
        // Keep the document between a few and a few hundred bytes.
        const bool shrink = Size() > 300 || (Size() > 40 && Below(3) == 0);
        if (shrink && choice % 2 == 0)
            records = RemoveByKey(after);
        else if (choice < 40)
            records = TypeDigit(after);
        else if (choice < 60)
            records = TypeCharacter(after);
        else if (choice < 72)
            records = RemoveByKey(after);
        else if (choice < 80)
            records = ReplaceSelectionByDigit(after);
        else
            records = CallOperations(after);
        // The model takes after even when nothing is recorded. The stacks change only for recorded
        // steps.
        FModel = after;
        if (records) {
            // Diff gets FModified before it is set to true, so undoing this step restores the
            // earlier state. A new step also drops everything redoable.
            FUndo.push_back(Diff(before, after, FModified));
            FRedo.clear();
            FModified = true;
        }
    }

    bool TypeDigit(TBytes &bytes)
    {
        const int digit = Below(16);
        // digit is below 16, so only the first sixteen characters are used and the typed
        // character's value equals digit.
        const char16_t ch = u"0123456789abcdefABCDEF"[digit];
        if (FEditor.InsertMode()) {
            // A multiple of Unit from 0 up to Size. For example, size 6 with Unit 2 gives 0, 2, 4
            // or 6, where 6 is the append position.
            const int pos = std::min(Below(Size() / Unit() + 1) * Unit(), Size());
            FLastOperation = QStringLiteral("insert digit at %1").arg(pos);
            Place(pos, false);
            TypeChar(ch);
            // Behind an odd last byte the cursor is inside a unit, where a
            // digit changes a nibble of a byte that is not there.
            if (pos % Unit() != 0)
                return false;
            // Inserting a digit adds a whole unit of zeros with the digit as the high nibble of
            // its first byte. For example, digit 0xA with unit 2 gives {0xA0, 0x00}.
            TBytes unit(std::size_t(Unit()), 0);
            unit[0] = Byte(digit * 16);
            bytes.insert(bytes.begin() + pos, unit.begin(), unit.end());
            return true;
        }
        if (Size() == 0)
            return false;
        // Only the typed nibble changes. For example, old 0x3C with digit 7 gives 0x7C in the high
        // cell and 0x37 in the low cell. Typing the same nibble records nothing.
        const int pos = Below(Size());
        const bool low = Below(2);
        FLastOperation = QStringLiteral("overwrite digit at %1").arg(pos);
        Place(pos, false, low);
        TypeChar(ch);
        const Byte old = bytes[pos];
        bytes[pos] = low ? Byte((old & 0xF0) | digit) : Byte((digit << 4) | (old & 0x0F));
        return bytes[pos] != old;
    }

    bool TypeCharacter(TBytes &bytes)
    {
        // Without Unicode only the first six characters are drawn, all below 0x100, so one byte
        // holds each. With Unicode all eleven are drawn.
        static const char16_t kChars[] = {u'A', u'z', u'7', u' ', u'~', 0x00E9, 0x0100, 0x0410, 0x041F, 0x2014, 0x201C};
        const bool unicode = FEditor.UnicodeChars();
        char16_t ch = kChars[Below(unicode ? 11 : 6)];
        const int unit = Unit();
        TBytes encoded{Byte(ch & 0xFF)};
        if (unicode) {
            // For example, 0x0410 encodes as {0x04, 0x10} big-endian and {0x10, 0x04}
            // little-endian.
            encoded = FEditor.UnicodeBigEndian() ? TBytes{Byte(ch >> 8), Byte(ch & 0xFF)} : TBytes{Byte(ch & 0xFF), Byte(ch >> 8)};
        }
        if (FEditor.InsertMode()) {
            const int pos = std::min(Below(Size() / unit + 1) * unit, Size());
            if (!CharFieldReaches(pos))
                return false;
            FLastOperation = QStringLiteral("insert character at %1").arg(pos);
            Place(pos, true);
            TypeChar(ch);
            bytes.insert(bytes.begin() + pos, encoded.begin(), encoded.end());
            return true;
        }
        if (Size() == 0)
            return false;
        // Unit starts counted over partial units too. For example, size 5 with unit 2 gives 3
        // units, so 0, 2 or 4, and 4 is the lone last byte.
        const int pos = Below((Size() + unit - 1) / unit) * unit;
        FLastOperation = QStringLiteral("overwrite character at %1").arg(pos);
        Place(pos, true);
        TypeChar(ch);
        // encoded[1] is the second byte in encoding order. For example, 'A' little-endian is
        // {0x41, 0x00} and fits; big-endian it is {0x00, 0x41} and does not.
        if (unicode && pos + 1 == Size()) {
            // The lone last byte takes only a character whose other byte is 0.
            if (encoded[1] != 0 || bytes[pos] == encoded[0])
                return false;
            bytes[pos] = encoded[0];
            return true;
        }
        // Writing a character over the same character records nothing.
        const TBytes old(bytes.begin() + pos, bytes.begin() + pos + int(encoded.size()));
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + pos);
        return old != encoded;
    }

    bool RemoveByKey(TBytes &bytes)
    {
        if (Size() == 0)
            return false;
        const int unit = Unit();
        const bool insert = FEditor.InsertMode();
        // One time in three, with at least 2 bytes, a selection is removed: plain Delete in insert
        // mode, Ctrl+Delete otherwise. The model erases the inclusive bounds the editor reports.
        if (Below(3) == 0 && Size() > 1) {
            // A selection, removed whole.
            const int a = Below(Size());
            const int b = Below(Size());
            FLastOperation = QStringLiteral("remove selection %1..%2").arg(a).arg(b);
            const auto [first, last] = Select(a, b);
            Key(Qt::Key_Delete, insert ? Qt::NoModifier : Qt::ControlModifier);
            bytes.erase(bytes.begin() + first, bytes.begin() + last + 1);
            return true;
        }
        if (insert && Below(2)) {
            // Backspace on a unit start or on the append position.
            const int pos = Below(Size() / unit + 1) * unit;
            const int at = std::min(pos, Size());
            FLastOperation = QStringLiteral("Backspace at %1").arg(at);
            // The field is chosen at random, but the character field is used only where it has a
            // cell.
            Place(at, Below(2) && CharFieldReaches(at));
            Key(Qt::Key_Backspace);
            const int n = (at == Size() && Size() % unit != 0) ? 1 : unit;
            if (at == 0)
                return false;
            bytes.erase(bytes.begin() + at - n, bytes.begin() + at);
            return true;
        }
        // Draws unit starts, plus the append position in insert mode, plus a partial last unit.
        // For example, size 5 with unit 2 gives 0, 2 or 4 in overwrite mode; in insert mode 6 is
        // also drawn and clamps to 5.
        const int pos = Below(Size() / unit + (insert ? 1 : 0) + (Size() % unit ? 1 : 0)) * unit;
        const int at = std::min(pos, insert ? Size() : Size() - 1);
        FLastOperation = QStringLiteral("Delete at %1").arg(at);
        Place(at, Below(2) && CharFieldReaches(at));
        Key(Qt::Key_Delete, insert ? Qt::NoModifier : Qt::ControlModifier);
        if (at >= Size())
            return false; // the append position has nothing after it
        // Removes the unit that holds at, cut off at the end. For example, size 5 with unit 2 at 4
        // removes only byte 4.
        const int start = at / unit * unit;
        bytes.erase(bytes.begin() + start, bytes.begin() + std::min(start + unit, Size()));
        return true;
    }

    // Selects from a towards b as whole units; returns the bounds.
    std::pair<int, int> Select(int a, int b)
    {
        // Callers use the returned SelFirst/SelLast as an inclusive range rather than a and b. So
        // the model follows however the editor orders and widens them.
        FEditor.SetSelStart(a);
        FEditor.SetSelEnd(b);
        return {FEditor.SelFirst(), FEditor.SelLast()};
    }

    bool ReplaceSelectionByDigit(TBytes &bytes)
    {
        // In overwrite mode, or with fewer than two bytes, a plain digit is typed instead.
        if (!FEditor.InsertMode() || Size() < 2)
            return TypeDigit(bytes);
        const int a = Below(Size());
        const int b = Below(Size());
        FLastOperation = QStringLiteral("replace selection %1..%2").arg(a).arg(b);
        // The selection's bytes give way to one unit of zeros whose first byte has the digit as
        // its high nibble.
        Place(a, false); // the digit is typed in the hex field
        const auto [first, last] = Select(a, b);
        const int digit = Below(16);
        TypeChar(u"0123456789ABCDEF"[digit]);
        TBytes unit(std::size_t(Unit()), 0);
        unit[0] = Byte(digit * 16);
        bytes.erase(bytes.begin() + first, bytes.begin() + last + 1);
        bytes.insert(bytes.begin() + first, unit.begin(), unit.end());
        return true;
    }

    TBytes RandomBytes(int n)
    {
        TBytes bytes(std::size_t(n), 0);
        for (Byte &b : bytes)
            b = Byte(Below(256));
        return bytes;
    }

    // Operations called directly, one or several as one user action.
    bool CallOperations(TBytes &bytes)
    {
        // One time in three, 2 to 5 calls run between BeginUserAction and EndUserAction. The model
        // expects them to undo as one step, which Diff covers through the overall before and
        // after.
        const bool grouped = Below(3) == 0;
        const int calls = grouped ? 2 + Below(4) : 1;
        FLastOperation = grouped ? QStringLiteral("grouped operations") : QStringLiteral("operation");
        bool records = false;
        if (grouped)
            FEditor.BeginUserAction();
        for (int i = 0; i < calls; ++i) {
            const int kind = Below(4);
            const TBytes data = RandomBytes(1 + Below(6));
            const int n = int(data.size());
            // An empty document always gets an insert, so the other kinds always have a byte to
            // work on.
            if (kind == 0 || Size() == 0) {
                const int pos = Below(int(bytes.size()) + 1);
                FEditor.InsertBuffer(data.data(), n, pos);
                bytes.insert(bytes.begin() + pos, data.begin(), data.end());
                records = true;
            } else if (kind == 1) {
                // The third argument is random; the model appends at the end either way.
                FEditor.AppendBuffer(data.data(), n, Below(2));
                bytes.insert(bytes.end(), data.begin(), data.end());
                records = true;
            } else if (kind == 2) {
                const int pos = Below(int(bytes.size()));
                const Byte old = bytes[pos];
                FEditor.ChangeByte(old, data[0], pos);
                bytes[pos] = data[0];
                // A group records a step if any call recorded one. A ChangeByte that writes the
                // same value records nothing.
                records = records || old != data[0];
            } else {
                const int a = Below(int(bytes.size()));
                const int b = Below(int(bytes.size()));
                const auto [first, last] = Select(a, b);
                FEditor.ReplaceSelection(data.data(), n);
                bytes.erase(bytes.begin() + first, bytes.begin() + last + 1);
                bytes.insert(bytes.begin() + first, data.begin(), data.end());
                records = true;
            }
            // Size() reads FModel, so later calls in the group must see the current length.
            FModel = bytes;
        }
        if (grouped)
            FEditor.EndUserAction();
        return records;
    }

    std::mt19937 FRandom;
    TModelEditor FEditor;
    // The bytes the editor is expected to hold.
    TBytes FModel;
    // Rebuilt only from OnDataEdited reports.
    TBytes FShadow;
    // The expected value of the editor's Modified.
    bool FModified = false;
    // The model's undo stack. back() is the next action to undo.
    std::vector<TAction> FUndo;
    // The model's redo stack, filled by undo and cleared by each newly recorded action.
    std::vector<TAction> FRedo;
    QString FLastOperation;
};

int OperationsPerSeed()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so the
    // default of 3000 applies.
    const int fromEnvironment = qEnvironmentVariableIntValue("SORVANE_MODEL_OPS");
    return fromEnvironment > 0 ? fromEnvironment : 3000;
}

} // namespace

class TestUndoModel : public QObject {
    Q_OBJECT

private slots:
    void randomEditingUndoesAndRedoesLikeTheModel_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("initialSize");
        // Three seeds, with initial sizes 64, 0 and 200.
        QTest::newRow("seed 1, 64 bytes") << 1u << 64;
        QTest::newRow("seed 2, empty") << 2u << 0;
        QTest::newRow("seed 3, 200 bytes") << 3u << 200;
    }
    void randomEditingUndoesAndRedoesLikeTheModel()
    {
        QFETCH(unsigned, seed);
        QFETCH(int, initialSize);
        TBytes initial(std::size_t(initialSize), 0);
        // A fixed byte pattern: i = 0 gives 11 and i = 1 gives 48.
        for (int i = 0; i < initialSize; ++i)
            initial[std::size_t(i)] = Byte(i * 37 + 11);
        TModelRun run(seed, initial);
        QString failure;
        const int operations = OperationsPerSeed();
        for (int i = 0; i < operations; ++i)
            QVERIFY2(run.Step(failure), qPrintable(QStringLiteral("operation %1: %2").arg(i).arg(failure)));
        // Saved so that after undoing and redoing everything the model must match it again.
        const TBytes last = run.Model();
        qInfo("seed %u: %d operations, %d actions held", seed, operations, run.Actions());

        QVERIFY2(run.UndoAll(failure), qPrintable(failure));
        QVERIFY(run.Model() == initial);
        QVERIFY(!run.Editor().Modified());
        QVERIFY(!run.Editor().HasChangeMarks());

        QVERIFY2(run.RedoAll(failure), qPrintable(failure));
        QVERIFY(run.Model() == last);
    }
};

QTEST_MAIN(TestUndoModel)
#include "tst_undomodel.moc"
