-- What wixl cannot express, applied to the tables it built (build_msi.cmake): one statement per
-- line, with @VARIABLES@ filled in from the build.

-- Each policy value is written only when its property is given.
UPDATE `Component` SET `Condition` = 'SERVERURL' WHERE `Component` = 'PolicyServerUrl'
UPDATE `Component` SET `Condition` = 'PROFILENAME' WHERE `Component` = 'PolicyProfileName'
UPDATE `Component` SET `Condition` = 'COLOR' WHERE `Component` = 'PolicyColor'

-- The Start-menu shortcut carries the application id as its AppUserModelID, so that the system
-- groups the program's windows and notifications under it (Windows Installer 5.0).
CREATE TABLE `MsiShortcutProperty` (`MsiShortcutProperty` CHAR(72) NOT NULL, `Shortcut_` CHAR(72) NOT NULL, `PropertyKey` CHAR(0) NOT NULL, `PropVariantValue` CHAR(0) NOT NULL PRIMARY KEY `MsiShortcutProperty`)
INSERT INTO `MsiShortcutProperty` (`MsiShortcutProperty`, `Shortcut_`, `PropertyKey`, `PropVariantValue`) VALUES ('StartMenuShortcutAppId', 'StartMenuShortcut', 'System.AppUserModel.ID', '@APPLICATION_ID@')

-- A new build of the same version replaces the installed one too (its version is the upper end,
-- included), so that two builds never end up installed side by side.
DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('@UPGRADE_CODE@', '@VERSION@', 513, 'WIX_UPGRADE_DETECTED')

-- The public properties reach the elevated part of a managed installation.
UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;SERVERURL;PROFILENAME;COLOR' WHERE `Property` = 'SecureCustomProperties'
