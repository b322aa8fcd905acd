<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>ORVANTIS 1.0 版</source>
        <translation>ORVANTIS version 1.0</translation>
    </message>
    <message>
        <source>ZARQ 语音控制器的控制与设置工具</source>
        <translation>ZARQ control and setup tool</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关于 ORVANTIS</source>
        <translation>About ORVANTIS</translation>
    </message>
    <message>
        <source>版权所有 (C) 2026 ORVANTIS 开发者</source>
        <translation>Copyright (C) 2026 The ORVANTIS developers</translation>
    </message>
    <message>
        <source>无任何担保；可依 GPL-3.0-or-later 自由再分发</source>
        <translation>No warranty. Free software: GPL-3.0-or-later.</translation>
    </message>
    <message>
        <source>源代码：https://orvantis.org</source>
        <translation>Source code: https://orvantis.org</translation>
    </message>
</context>
<context>
    <name>CChannelSetDlg</name>
    <message>
        <source>断开立刻停止</source>
        <translation>Open: stop</translation>
    </message>
    <message>
        <source>播放控制:</source>
        <translation>Play:</translation>
    </message>
    <message>
        <source>信号输入方式:</source>
        <translation>Input mode:</translation>
    </message>
    <message>
        <source>通讯设置</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>设备ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>特殊控制</source>
        <translation>Switches</translation>
    </message>
    <message>
        <source>485通讯</source>
        <translation>RS-485</translation>
    </message>
    <message>
        <source>MP3播放</source>
        <translation>MP3 play</translation>
    </message>
    <message>
        <source>备用</source>
        <translation>Spare</translation>
    </message>
    <message>
        <source>分路设置</source>
        <translation>Per-Channel Settings</translation>
    </message>
    <message>
        <source>第一路</source>
        <translation>Input 1</translation>
    </message>
    <message>
        <source>第二路</source>
        <translation>Input 2</translation>
    </message>
    <message>
        <source>第三路</source>
        <translation>Input 3</translation>
    </message>
    <message>
        <source>第四路</source>
        <translation>Input 4</translation>
    </message>
    <message>
        <source>第五路</source>
        <translation>Input 5</translation>
    </message>
    <message>
        <source>第六路</source>
        <translation>Input 6</translation>
    </message>
    <message>
        <source>第七路</source>
        <translation>Input 7</translation>
    </message>
    <message>
        <source>第八路</source>
        <translation>Input 8</translation>
    </message>
    <message>
        <source>第九路</source>
        <translation>Input 9</translation>
    </message>
    <message>
        <source>第十路</source>
        <translation>Input 10</translation>
    </message>
    <message>
        <source>第十一路</source>
        <translation>Input 11</translation>
    </message>
    <message>
        <source>第十二路</source>
        <translation>Input 12</translation>
    </message>
    <message>
        <source>第十三路</source>
        <translation>Input 13</translation>
    </message>
    <message>
        <source>第十四路</source>
        <translation>Input 14</translation>
    </message>
    <message>
        <source>第十五路</source>
        <translation>Input 15</translation>
    </message>
    <message>
        <source>第十六路</source>
        <translation>Input 16</translation>
    </message>
    <message>
        <source>设备保存的是统一设置，各路显示的不是设备的设置。</source>
        <translation>The unit holds unified settings; the inputs shown are not the unit&apos;s.</translation>
    </message>
    <message>
        <source>打开统一设置</source>
        <translation>Open Unified Settings</translation>
    </message>
    <message>
        <source>设备保存的是统一设置，写入将以分路设置替换它。仍要写入吗？</source>
        <translation>The unit holds unified settings; writing replaces them with per-channel settings. Write anyway?</translation>
    </message>
    <message>
        <source>保存到文件…</source>
        <translation>Save to File…</translation>
    </message>
    <message>
        <source>从文件载入…</source>
        <translation>Load from File…</translation>
    </message>
    <message>
        <source>文件 %1 保存的是统一设置，本窗口不能显示。要在“统一设置”中打开它吗？</source>
        <translation>The file %1 holds unified settings, which this dialog cannot show. Open it in Unified Settings?</translation>
    </message>
</context>
<context>
    <name>CCommissioningWnd</name>
    <message>
        <source>%1（等待设备应答）</source>
        <translation>%1 (when a unit answers)</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>保留每台设备原有的ID</source>
        <translation>Keep each unit’s ID</translation>
    </message>
    <message>
        <source>从此ID起依次分配:</source>
        <translation>Number from:</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>保存表格…</source>
        <translation>Save Table…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>批量设置</source>
        <translation>Commission Units</translation>
    </message>
    <message>
        <source>配置文件:</source>
        <translation>Profile:</translation>
    </message>
    <message>
        <source>设备ID:</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>备份文件夹:</source>
        <translation>Backup folder:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>设备列表</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>%1：%2…</source>
        <translation>%1: %2…</translation>
    </message>
    <message>
        <source>%1 上的设备已在本次设置过（ID %2），请接入下一台。</source>
        <translation>The unit on %1 was already commissioned in this run (ID %2). Connect the next one.</translation>
    </message>
    <message>
        <source>主窗口已关闭串口 %1：批量设置期间由本窗口使用串口。</source>
        <translation>The main window closed %1: this window uses the port while it is open.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>原ID</source>
        <translation>Old ID</translation>
    </message>
    <message>
        <source>新ID</source>
        <translation>New ID</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>完成（重启后ID为%1，波特率为%2）</source>
        <translation>Done (ID %1 at %2 baud after a restart)</translation>
    </message>
    <message>
        <source>完成（重启后ID为%1）</source>
        <translation>Done (ID %1 after a restart)</translation>
    </message>
    <message>
        <source>设备没有应答</source>
        <translation>No reply from the unit</translation>
    </message>
    <message>
        <source>端口无法打开</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>The line was lost</translation>
    </message>
    <message>
        <source>未能读取原配置，没有写入</source>
        <translation>Could not read its settings; nothing written</translation>
    </message>
    <message>
        <source>未能保存备份，没有写入</source>
        <translation>Could not save the backup; nothing written</translation>
    </message>
    <message>
        <source>ID已用完（最大%1），没有写入</source>
        <translation>No ID left (the highest is %1); nothing written</translation>
    </message>
    <message>
        <source>写入没有应答</source>
        <translation>No reply to the write</translation>
    </message>
    <message>
        <source>已写入，但读回没有应答</source>
        <translation>Written, but no reply to the read-back</translation>
    </message>
    <message>
        <source>写入后读回不一致</source>
        <translation>The read-back differs from what was written</translation>
    </message>
    <message>
        <source>备份: %1</source>
        <translation>Backup: %1</translation>
    </message>
    <message>
        <source>选择配置文件</source>
        <translation>Choose a Profile</translation>
    </message>
    <message>
        <source>配置文件 (*.json);;所有文件 (*)</source>
        <translation>Profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>不能使用此文件：%1</source>
        <translation>This file cannot be used: %1</translation>
    </message>
    <message>
        <source>%1，波特率 %2，文件中的ID %3</source>
        <translation>%1, %2 baud, ID %3 in the file</translation>
    </message>
    <message>
        <source>统一设置</source>
        <translation>Unified settings</translation>
    </message>
    <message>
        <source>分路设置</source>
        <translation>Per-channel settings</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>选择备份文件夹</source>
        <translation>Choose the Backup Folder</translation>
    </message>
    <message>
        <source>新接入的端口（插入适配器时）</source>
        <translation>A new port (when an adapter is plugged in)</translation>
    </message>
    <message>
        <source>请先选择一个有效的配置文件</source>
        <translation>Choose a valid profile first.</translation>
    </message>
    <message>
        <source>备份文件夹不存在或不能写入：%1</source>
        <translation>The backup folder does not exist or cannot be written: %1</translation>
    </message>
    <message>
        <source>已停止。表格已保存在 %1</source>
        <translation>Stopped. The table is saved in %1</translation>
    </message>
    <message>
        <source>（下一个ID为%1）</source>
        <translation> (next ID: %1)</translation>
    </message>
    <message>
        <source>等待接入设备：请插入下一台设备的串口适配器%1</source>
        <translation>Waiting for a unit: plug in the next unit’s adapter%1</translation>
    </message>
    <message>
        <source>等待 %1 上的设备应答：请接上下一台设备%2</source>
        <translation>Waiting for a unit to answer on %1: connect the next unit%2</translation>
    </message>
    <message>
        <source>%1：%2。语音控制器断电重启后设置才生效。请拔下这台设备，接入下一台（或按“下一个”）。</source>
        <translation>%1: %2. The controller applies the settings once powered off and on. Unplug this unit and connect the next (or press Next).</translation>
    </message>
    <message>
        <source>%1 失败：%2。可按“重试”，或拔下这台设备，接入下一台。</source>
        <translation>%1 failed: %2. Press Retry, or unplug this unit and connect the next.</translation>
    </message>
    <message>
        <source>无法自动保存表格：写入 %1 失败。请用“保存表格…”另存。</source>
        <translation>Could not save the table to %1. Use Save Table… to save it elsewhere.</translation>
    </message>
    <message>
        <source>保存表格</source>
        <translation>Save the Table</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存表格：写入 %1 失败</source>
        <translation>Could not save the table: writing %1 failed</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>已停止。</source>
        <translation>Stopped.</translation>
    </message>
</context>
<context>
    <name>CConnectDlg</name>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>%1 (%2) 无访问权限：需加入 %3 组</source>
        <translation>%1 (%2): no permission; join the group %3</translation>
    </message>
    <message>
        <source>%1 (%2) 无访问权限（%3:%4 %5）：需由管理员授予访问权限（udev 规则）</source>
        <translation>%1 (%2): no permission (%3:%4 %5); an administrator must grant access (a udev rule)</translation>
    </message>
    <message>
        <source>%1 (%2) 正被其他程序占用</source>
        <translation>%1 (%2): in use by another program</translation>
    </message>
    <message>
        <source>%1 已由本程序打开，请先关闭串口</source>
        <translation>%1: open in this program; close the port first</translation>
    </message>
    <message>
        <source>%1 (%2 → %3) 链接无效</source>
        <translation>%1 (%2 → %3): invalid link</translation>
    </message>
    <message>
        <source>%1 (%2) 正被其他程序占用：%3 (%4)</source>
        <translation>%1 (%2): in use by %3 (%4)</translation>
    </message>
    <message>
        <source>地址:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>rfc2217://主机:端口</source>
        <translation>rfc2217://host:port</translation>
    </message>
    <message>
        <source>网络地址应以 rfc2217:// 或 tcp:// 开头</source>
        <translation>A network address starts with rfc2217:// or tcp://.</translation>
    </message>
    <message>
        <source>网络地址缺少主机名</source>
        <translation>The network address has no host name.</translation>
    </message>
    <message>
        <source>主机名或 IP 地址无效</source>
        <translation>The host is not a host name or an IP address.</translation>
    </message>
    <message>
        <source>IPv6 地址须写在方括号内，如 [::1]</source>
        <translation>An IPv6 address must be written in brackets, as [::1].</translation>
    </message>
    <message>
        <source>IPv6 地址的方括号未闭合</source>
        <translation>The bracket around the IPv6 address is not closed.</translation>
    </message>
    <message>
        <source>网络地址缺少端口：应为 主机:端口</source>
        <translation>The network address has no port: write host:port.</translation>
    </message>
    <message>
        <source>端口应为 1 到 65535 之间的整数</source>
        <translation>The port must be a whole number from 1 to 65535.</translation>
    </message>
    <message>
        <source>未找到串口：%1 都不存在。USB 串口适配器插好了吗？</source>
        <translation>No serial port found: none of %1 exists. Is the USB serial adapter plugged in?</translation>
    </message>
</context>
<context>
    <name>CTrafficLogWnd</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>通信记录(&amp;L)</source>
        <translation>Traffic &amp;Log</translation>
    </message>
    <message>
        <source>通信记录</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>保存通信记录</source>
        <translation>Save Traffic Log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存通信记录：无法创建 %1</source>
        <translation>Cannot save the traffic log: %1 cannot be created.</translation>
    </message>
    <message>
        <source>无法保存通信记录：写入 %1 失败</source>
        <translation>Cannot save the traffic log: writing %1 failed.</translation>
    </message>
</context>
<context>
    <name>CUnifiedSetDlg</name>
    <message>
        <source>播放控制</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>信号输入方式</source>
        <translation>Input Mode</translation>
    </message>
    <message>
        <source>断开立刻停止</source>
        <translation>Open: stop</translation>
    </message>
    <message>
        <source>通讯设置</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>设备ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>特殊控制</source>
        <translation>Switches</translation>
    </message>
    <message>
        <source>485通讯</source>
        <translation>RS-485</translation>
    </message>
    <message>
        <source>MP3播放</source>
        <translation>MP3 play</translation>
    </message>
    <message>
        <source>备用</source>
        <translation>Spare</translation>
    </message>
    <message>
        <source>统一设置</source>
        <translation>Unified Settings</translation>
    </message>
    <message>
        <source>设备保存的是分路设置，本窗口不能显示各路的设置。</source>
        <translation>The unit holds per-channel settings, which this dialog cannot show.</translation>
    </message>
    <message>
        <source>打开分路设置</source>
        <translation>Open Per-Channel Settings</translation>
    </message>
    <message>
        <source>设备保存的是分路设置，写入将以统一设置替换各路的设置。仍要写入吗？</source>
        <translation>The unit holds per-channel settings; writing replaces them with unified settings. Write anyway?</translation>
    </message>
    <message>
        <source>保存到文件…</source>
        <translation>Save to File…</translation>
    </message>
    <message>
        <source>从文件载入…</source>
        <translation>Load from File…</translation>
    </message>
    <message>
        <source>文件 %1 保存的是分路设置，本窗口不能显示。要在“分路设置”中打开它吗？</source>
        <translation>The file %1 holds per-channel settings, which this dialog cannot show. Open it in Per-Channel Settings?</translation>
    </message>
</context>
<context>
    <name>CVoiceCtlDlg</name>
    <message>
        <source>已连接 端口:%1 波特率:%2</source>
        <translation>Connected: %1 at %2 baud</translation>
    </message>
    <message>
        <source>端口错误</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>普通</source>
        <translation>Plain</translation>
    </message>
    <message>
        <source>设置成功后，语音控制器需断电重启!</source>
        <translation>After writing, power-cycle the controller!</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open Port…</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close Port</translation>
    </message>
    <message>
        <source>统一设置</source>
        <translation>Unified Settings…</translation>
    </message>
    <message>
        <source>分路设置</source>
        <translation>Per-Channel Settings…</translation>
    </message>
    <message>
        <source>放音控制</source>
        <translation>Playback Control</translation>
    </message>
    <message>
        <source>放音</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>音+</source>
        <translation>Volume Up</translation>
    </message>
    <message>
        <source>音-</source>
        <translation>Volume Down</translation>
    </message>
    <message>
        <source>上一曲</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一曲</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>段号:</source>
        <translation>Track:</translation>
    </message>
    <message>
        <source>协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>返回:</source>
        <translation>Reply:</translation>
    </message>
    <message>
        <source>连接状态:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>循环放音</source>
        <translation>Loop Play</translation>
    </message>
    <message>
        <source>停止循环</source>
        <translation>Stop Loop</translation>
    </message>
    <message>
        <source>工作控制</source>
        <translation>Device Control</translation>
    </message>
    <message>
        <source>485通讯开</source>
        <translation>RS-485 On</translation>
    </message>
    <message>
        <source>485通讯关</source>
        <translation>RS-485 Off</translation>
    </message>
    <message>
        <source>MP3打开</source>
        <translation>MP3 On</translation>
    </message>
    <message>
        <source>MP3关闭</source>
        <translation>MP3 Off</translation>
    </message>
    <message>
        <source>备用1</source>
        <translation>Spare 1</translation>
    </message>
    <message>
        <source>备用2</source>
        <translation>Spare 2</translation>
    </message>
    <message>
        <source>Talvenco-录音软件-ZARQ</source>
        <translation>Talvenco - Recording Software - ZARQ</translation>
    </message>
    <message>
        <source>ModBus RTU</source>
        <translation>Modbus RTU</translation>
    </message>
    <message>
        <source>无法连接 %1: %2</source>
        <translation>Cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>服务器 %1 不能设置波特率（不支持RFC 2217）：请使用 tcp:// 并在服务器上设置波特率</source>
        <translation>The server at %1 does not set rates (no RFC 2217): use tcp:// and set the rate on the server.</translation>
    </message>
    <message>
        <source>已连接 端口:%1 波特率:由服务器设定</source>
        <translation>Connected: %1, rate set by the server</translation>
    </message>
    <message>
        <source>（回显）</source>
        <translation> (echo)</translation>
    </message>
    <message>
        <source>段号应为1到128之间的整数，最多123个</source>
        <translation>Track numbers must be whole numbers from 1 to 128, at most 123 of them.</translation>
    </message>
    <message>
        <source>已发送：地址0为广播，设备不应答</source>
        <translation>Broadcast sent (address 0): no unit answers.</translation>
    </message>
    <message>
        <source>无应答：重启后ID已是%1？请重新打开串口</source>
        <translation>No reply: now ID %1? Reopen the port.</translation>
    </message>
    <message>
        <source>无应答：请检查接线、设备电源和网络</source>
        <translation>No reply: check the wiring, the unit&apos;s power and the network.</translation>
    </message>
    <message>
        <source>在 %1 未找到设备：请检查接线和设备电源；经网络连接时，丢包或延迟也可能是原因</source>
        <translation>No unit found on %1: check the wiring and the unit&apos;s power; over a network, lost or delayed packets may be the cause as well.</translation>
    </message>
    <message>
        <source>无应答：请检查接线和设备电源</source>
        <translation>No reply: check the wiring and the unit&apos;s power.</translation>
    </message>
    <message>
        <source>无应答：设备ID是%1吗？</source>
        <translation>No reply: is the device ID %1?</translation>
    </message>
    <message>
        <source>只发送了第一个段号 %1</source>
        <translation>Only the first track, %1, was sent.</translation>
    </message>
    <message>
        <source>未找到设备 端口:%1 波特率由服务器设定</source>
        <translation>No device on %1 (rate set by the server)</translation>
    </message>
    <message>
        <source>未找到设备 端口:%1 已试7种波特率 停在%2</source>
        <translation>No device on %1: 7 rates tried, left at %2</translation>
    </message>
    <message>
        <source> 地址:%1</source>
        <translation>, ID %1</translation>
    </message>
    <message>
        <source> 地址:%1？</source>
        <translation>, ID %1?</translation>
    </message>
    <message>
        <source>重启后设备ID为%1，波特率为%2</source>
        <translation>Then it takes ID %1 at %2 baud.</translation>
    </message>
    <message>
        <source>重启后设备ID为%1</source>
        <translation>Then it takes ID %1.</translation>
    </message>
    <message>
        <source>重启后波特率为%1</source>
        <translation>Then it runs at %1 baud.</translation>
    </message>
    <message>
        <source>请连接设备：先打开串口</source>
        <translation>Please connect the device: open its port first.</translation>
    </message>
    <message>
        <source>串口已断开：请检查连接线，然后重新打开串口</source>
        <translation>Serial port lost. Check the cable, then open the port again.</translation>
    </message>
    <message>
        <source>%1 已重新接入</source>
        <translation>%1 is back</translation>
    </message>
    <message>
        <source>%1 已重新接入（原 %2）</source>
        <translation>%1 is back (was %2)</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>批量设置…</source>
        <translation>Commission Units…</translation>
    </message>
</context>
<context>
    <name>CommissioningRun</name>
    <message>
        <source>正在查找波特率</source>
        <translation>finding the baud rate</translation>
    </message>
    <message>
        <source>正在读取原配置</source>
        <translation>reading its settings</translation>
    </message>
    <message>
        <source>正在写入配置（ID %1）</source>
        <translation>writing the settings (ID %1)</translation>
    </message>
</context>
<context>
    <name>DeviceExchange</name>
    <message>
        <source>正在等待设备…</source>
        <translation>Waiting for the device…</translation>
    </message>
</context>
<context>
    <name>InputMode</name>
    <message>
        <source>闭合播放一次</source>
        <translation>Close: play once</translation>
    </message>
    <message>
        <source>闭合循环播放</source>
        <translation>Close: loop play</translation>
    </message>
    <message>
        <source>断开播放一次</source>
        <translation>Open: play once</translation>
    </message>
    <message>
        <source>断开循环播放</source>
        <translation>Open: loop play</translation>
    </message>
    <message>
        <source>触点变化播放一次</source>
        <translation>Change: play once</translation>
    </message>
    <message>
        <source>触点变化播放两段</source>
        <translation>Change: 2 tracks</translation>
    </message>
    <message>
        <source>多路循环播放</source>
        <translation>Multi-input loop</translation>
    </message>
    <message>
        <source>二进制方式高位有效</source>
        <translation>Binary, high</translation>
    </message>
    <message>
        <source>二进制方式低位有效</source>
        <translation>Binary, low</translation>
    </message>
    <message>
        <source>BCD码高电平</source>
        <translation>BCD, high</translation>
    </message>
    <message>
        <source>BCD码低电平</source>
        <translation>BCD, low</translation>
    </message>
    <message>
        <source>7段码高电平</source>
        <translation>7-segment, high</translation>
    </message>
    <message>
        <source>7段码低电平</source>
        <translation>7-segment, low</translation>
    </message>
    <message>
        <source>格雷码正</source>
        <translation>Gray, positive</translation>
    </message>
    <message>
        <source>格雷码负</source>
        <translation>Gray, negative</translation>
    </message>
</context>
<context>
    <name>LogFile</name>
    <message>
        <source>无法写入通信记录文件：%1</source>
        <translation>Cannot write to the traffic log file %1.</translation>
    </message>
</context>
<context>
    <name>PlayControl</name>
    <message>
        <source>队列播放</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>抢先播放</source>
        <translation>Preempt</translation>
    </message>
    <message>
        <source>播放不采样</source>
        <translation>Uninterrupted</translation>
    </message>
</context>
<context>
    <name>ProfileFile</name>
    <message>
        <source>无法创建 %1</source>
        <translation>%1 cannot be created.</translation>
    </message>
    <message>
        <source>写入 %1 失败</source>
        <translation>writing %1 failed.</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>请选择波特率</source>
        <translation>Please choose a baud rate.</translation>
    </message>
    <message>
        <source>设备ID应为0到255之间的整数</source>
        <translation>The device ID must be a whole number from 0 to 255.</translation>
    </message>
    <message>
        <source>读取完成</source>
        <translation>Settings read.</translation>
    </message>
    <message numerus="yes">
        <source>设置失败：读回的%1与写入的不同</source>
        <translation>
            <numerusform>Writing the settings failed: the %1 read back differs from what was written.</numerusform>
            <numerusform>Writing the settings failed: the %1 read back differ from what was written.</numerusform>
        </translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>device ID</translation>
    </message>
    <message>
        <source>输入设置</source>
        <translation>input settings</translation>
    </message>
    <message>
        <source>485通讯</source>
        <translation>RS-485</translation>
    </message>
    <message>
        <source>MP3播放</source>
        <translation>MP3 play</translation>
    </message>
    <message>
        <source>备用</source>
        <translation>spare</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>波特率由网络服务器设定：请将服务器的波特率改为 %1，否则设备重新上电后将无法连接</source>
        <translation>The network server sets the rate: change the server&apos;s rate to %1, or the unit is out of reach after its power cycle.</translation>
    </message>
    <message>
        <source>未连接：显示的是默认值。打开串口后可读取设备的配置。</source>
        <translation>Not connected: the dialog shows defaults. Open the port to read the unit&apos;s settings.</translation>
    </message>
    <message>
        <source>未能读取设备的配置：显示的是默认值。请检查接线后按“读取”。</source>
        <translation>The unit&apos;s settings could not be read: the dialog shows defaults. Check the wiring, then press Read.</translation>
    </message>
    <message>
        <source>显示的是从设备读取的配置。</source>
        <translation>Showing the settings read from the unit.</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>设备的配置尚未读取，仍要写入界面上的值吗？</source>
        <translation>The unit&apos;s settings have not been read. Write the values shown anyway?</translation>
    </message>
    <message>
        <source>已写入设备：语音控制器断电重启后生效。</source>
        <translation>Written to the unit: power-cycle the controller to apply the settings.</translation>
    </message>
    <message>
        <source>已写入设备，但读回没有有效应答。</source>
        <translation>Written to the unit, but the read-back got no valid reply.</translation>
    </message>
    <message>
        <source>、</source>
        <comment>before the last of several parts</comment>
        <translation> and </translation>
    </message>
    <message>
        <source>请连接设备：先打开串口</source>
        <translation>Please connect the device: open its port first.</translation>
    </message>
    <message>
        <source>设置成功：语音控制器断电重启后生效</source>
        <translation>Settings written. Power-cycle the controller to apply them.</translation>
    </message>
    <message>
        <source>设置已写入，但读回时没有收到有效应答：请将语音控制器断电重启后读取确认</source>
        <translation>The settings were written, but no valid reply came to the read-back. Power-cycle the controller, then read them to check.</translation>
    </message>
    <message>
        <source>设置已发送，但设备应答前连接已断开：设备可能已保存。请重新连接后读取确认</source>
        <translation>The settings were sent, but the connection was lost before the unit answered: the unit may have stored them. Reconnect, then read them to check.</translation>
    </message>
    <message>
        <source>设置失败：没有收到有效应答，请检查接线后重试</source>
        <translation>Writing the settings failed: no valid reply came. Check the wiring, then try again.</translation>
    </message>
    <message>
        <source>读取失败：没有收到有效应答，请检查接线后重试</source>
        <translation>Reading the settings failed: no valid reply came. Check the wiring, then try again.</translation>
    </message>
    <message>
        <source>串口已断开：请检查连接线，然后重新打开串口</source>
        <translation>Serial port lost. Check the cable, then open the port again.</translation>
    </message>
    <message>
        <source>无法保存配置文件：%1</source>
        <translation>Cannot save the configuration file: %1</translation>
    </message>
    <message>
        <source>保存配置到文件</source>
        <translation>Save Settings to File</translation>
    </message>
    <message>
        <source>配置文件 (*.json);;所有文件 (*)</source>
        <translation>Configuration files (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>已保存，但文件只保存各项设置：标为“未知”的值和本窗口不显示的位没有保存</source>
        <translation>Saved, but a file holds only the settings: values marked unknown and bits this dialog does not show were not saved.</translation>
    </message>
    <message>
        <source>从文件载入配置</source>
        <translation>Load Settings from File</translation>
    </message>
    <message>
        <source>无法载入配置文件：%1</source>
        <translation>Cannot load the configuration file: %1</translation>
    </message>
    <message>
        <source>显示的是文件 %1 中的配置：按“设置”写入设备。</source>
        <translation>Showing the settings of the file %1: press Write to store them in the unit.</translation>
    </message>
</context>
<context>
    <name>ShowMessage</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>关于 ORVANTIS(&amp;A)...</source>
        <translation>&amp;About ORVANTIS…</translation>
    </message>
</context>
<context>
    <name>ValueAsRead</name>
    <message>
        <source>代码 %1（未知）</source>
        <translation>Code %1 (unknown)</translation>
    </message>
    <message>
        <source>模式 %1（未知）</source>
        <translation>Mode %1 (unknown)</translation>
    </message>
    <message>
        <source>%1（未列出）</source>
        <translation>%1 (not listed)</translation>
    </message>
    <message>
        <source>抢先+不采样（未知）</source>
        <translation>Preempt + uninterrupted (unknown)</translation>
    </message>
    <message>
        <source>读出的值为 %1（未知）</source>
        <translation>Read as %1 (unknown)</translation>
    </message>
</context>
<context>
    <name>WindowMenu</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
