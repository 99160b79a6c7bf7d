<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AccessibleBitmapLabel</name>
    <message>
        <source>%1 読み取り前</source>
        <translation>%1, no reading yet</translation>
    </message>
    <message>
        <source>読み取り前</source>
        <translation>no reading yet</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: lumetta [--help] [--version] [Qt options]
</source>
        <translation>Usage: lumetta [--help] [--version] [Qt options]
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>option &apos;%1&apos; needs a value</translation>
    </message>
    <message>
        <source>Shows the processor usage and the free memory pages in a small strip that
stays on top of other windows. Drag it with any mouse button; right-click it
for its menu (options, always on top, close).

Options:
  -h, --help         print this help and exit
      --version      print the version and exit

Qt&apos;s own options are passed to Qt, among them:
  -display DISPLAY   the X display to use instead of $DISPLAY
  -platform NAME     the Qt platform plugin (default: xcb)
  -style STYLE       the widget style

Settings: $XDG_CONFIG_HOME/lumetta/user.reg (~/.config/lumetta/user.reg).
See lumetta(1) for more.
</source>
        <translation>Shows the processor usage and the free memory pages in a small strip that
stays on top of other windows. Drag it with any mouse button; right-click it
for its menu (options, always on top, close).

Options:
  -h, --help         print this help and exit
      --version      print the version and exit

Qt&apos;s own options are passed to Qt, among them:
  -display DISPLAY   the X display to use instead of $DISPLAY
  -platform NAME     the Qt platform plugin (default: xcb)
  -style STYLE       the widget style

Settings: $XDG_CONFIG_HOME/lumetta/user.reg (~/.config/lumetta/user.reg).
See lumetta(1) for more.
</translation>
    </message>
    <message>
        <source>Try &apos;lumetta --help&apos; for more.
</source>
        <translation>Try &apos;lumetta --help&apos; for more.
</translation>
    </message>
    <message>
        <source>lumetta: no display: DISPLAY is not set
</source>
        <translation>lumetta: no display: DISPLAY is not set
</translation>
    </message>
    <message>
        <source>lumetta: cannot open display %1 (waited %2 seconds)
</source>
        <translation>lumetta: cannot open display %1 (waited %2 seconds)
</translation>
    </message>
</context>
<context>
    <name>Exception</name>
    <message>
        <source>&apos;%1&apos; の取得に失敗しました</source>
        <translation>Failed to get data for &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; のﾃﾞｰﾀ型が不正です</source>
        <translation>Invalid data type for &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; の設定に失敗しました</source>
        <translation>Failed to set data for &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; は整数ではありません</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は開けません</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <source>ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です</source>
        <translation>Bitmap image is not valid</translation>
    </message>
    <message>
        <source>ﾀｲﾏｰを取得できません</source>
        <translation>Not enough timers available</translation>
    </message>
    <message>
        <source>設定ファイル %1 を読み込めないため、既定の設定を使います。
%2</source>
        <translation>The settings file %1 cannot be read, so the default settings are used.
%2</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>シンボリックリンクです (リンク先は使いません)</source>
        <translation>A symbolic link (what it leads to is not used)</translation>
    </message>
    <message>
        <source>ほかのプロセスが使用中です</source>
        <translation>In use by another process</translation>
    </message>
    <message>
        <source>設定ファイル %1 の %2 行目を読み取れません。そこには「%3」があるはずです。その行の値には既定の設定を使い、ほかの値はファイルのとおりに使います。
元のファイルは、次に設定を保存するときに同じフォルダーに %4.corrupt-&lt;日時&gt; として残します</source>
        <translation>Line %2 of the settings file %1 cannot be understood: %3 was expected there. The values of that line take their defaults; the file&apos;s other values are used as they are.
The original file will be kept in the same folder as %4.corrupt-&lt;date and time&gt; when the settings are next saved</translation>
    </message>
    <message>
        <source>%1 行目: 「%2」があるはずです</source>
        <translation>Line %1: %2 was expected there</translation>
    </message>
    <message>
        <source>ほかに %1 行あります</source>
        <translation>and %1 more lines</translation>
    </message>
    <message>
        <source>設定ファイル %1 の %2 行を読み取れません。それらの行の値には既定の設定を使い、ほかの値はファイルのとおりに使います。
%3
元のファイルは、次に設定を保存するときに同じフォルダーに %4.corrupt-&lt;日時&gt; として残します</source>
        <translation>%2 lines of the settings file %1 cannot be understood. The values of those lines take their defaults; the file&apos;s other values are used as they are.
%3
The original file will be kept in the same folder as %4.corrupt-&lt;date and time&gt; when the settings are next saved</translation>
    </message>
</context>
<context>
    <name>HiveText</name>
    <message>
        <source>UTF-8 か UTF-16 の文字</source>
        <translation>UTF-8 or UTF-16 text</translation>
    </message>
    <message>
        <source>REGEDIT4 という行</source>
        <translation>the line &quot;REGEDIT4&quot;</translation>
    </message>
    <message>
        <source>[ ] で囲んだキーのパス</source>
        <translation>a key path in [ ]</translation>
    </message>
    <message>
        <source>&quot; &quot; で囲んだ値の名前か @</source>
        <translation>a value name in &quot; &quot;, or @</translation>
    </message>
    <message>
        <source>名前の後の =</source>
        <translation>= after the name</translation>
    </message>
    <message>
        <source>&quot;文字列&quot;、dword: か hex: で始まるデータ</source>
        <translation>data starting with &quot;text&quot;, dword: or hex:</translation>
    </message>
    <message>
        <source>行の終わりで &quot; で閉じた文字列</source>
        <translation>a string closed by &quot; at the end of the line</translation>
    </message>
    <message>
        <source>dword: の後に 8 桁までの 16 進数</source>
        <translation>up to 8 hex digits after dword:</translation>
    </message>
    <message>
        <source>コンマで区切った 2 桁までの 16 進数のバイト</source>
        <translation>hex bytes of up to 2 digits, separated by commas</translation>
    </message>
    <message>
        <source>行末の \ の後に続く 16 進数のバイトの行</source>
        <translation>a line of hex bytes after the \ at the end of the line</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>SessionEnd</name>
    <message>
        <source>%1: the window was destroyed by another program; ending without saving the settings
</source>
        <translation>%1: the window was destroyed by another program; ending without saving the settings
</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>設定ファイル %1 の値の代わりに既定の %2 を使います</source>
        <translation>The default %2 is used instead of the value in the settings file %1</translation>
    </message>
    <message>
        <source>設定ファイル: %1</source>
        <translation>Settings file: %1</translation>
    </message>
</context>
<context>
    <name>TFMain</name>
    <message>
        <source>ＣＰＵ使用率</source>
        <translation>CPU usage</translation>
    </message>
    <message>
        <source>空き物理メモリー</source>
        <translation>Free physical memory</translation>
    </message>
    <message>
        <source>％</source>
        <translation>%</translation>
    </message>
    <message>
        <source>ページ</source>
        <translation>pages</translation>
    </message>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>常に表示する</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>設定ファイルに書き込めないため、設定を保存せずに終了します。</source>
        <translation>The settings file cannot be written, so lumetta quits without saving the settings.</translation>
    </message>
    <message>
        <source>設定を保存せずに終了しますか？
「いいえ」を選ぶと終了せず、次に閉じるときにもう一度保存します。</source>
        <translation>Quit without saving the settings?
With No, lumetta keeps running and tries to save again at the next close.</translation>
    </message>
</context>
<context>
    <name>TFOption</name>
    <message>
        <source>lumetta ver 2.0</source>
        <translation>lumetta ver 2.0</translation>
    </message>
    <message>
        <source>監視周期</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>ｍｓ</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>皮ファイル名の設定</source>
        <translation>Skin file</translation>
    </message>
    <message>
        <source>変更</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>皮(Skin)を自動的に読み込む</source>
        <translation>Load the skin at each start</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>bitmap (*.bmp)</source>
        <translation>Bitmap files (*.bmp)</translation>
    </message>
    <message>
        <source>all files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>指定されたファイルは存在しません。</source>
        <translation>The specified file does not exist.</translation>
    </message>
</context>
</TS>
