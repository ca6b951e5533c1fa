-- An empty Zotero library with just the tables and columns that we read, and the names its rows refer to.
CREATE TABLE libraries (libraryID INTEGER PRIMARY KEY, type);
CREATE TABLE itemTypesCombined (itemTypeID INTEGER PRIMARY KEY, typeName);
CREATE TABLE fieldsCombined (fieldID INTEGER PRIMARY KEY, fieldName);
CREATE TABLE creatorTypes (creatorTypeID INTEGER PRIMARY KEY, creatorType);
CREATE TABLE items (itemID INTEGER PRIMARY KEY, itemTypeID INT, libraryID INT);
CREATE TABLE deletedItems (itemID INTEGER PRIMARY KEY);
CREATE TABLE itemDataValues (valueID INTEGER PRIMARY KEY, value);
CREATE TABLE itemData (itemID INT, fieldID INT, valueID INT);
CREATE TABLE creators (creatorID INTEGER PRIMARY KEY, firstName, lastName);
CREATE TABLE itemCreators (itemID INT, creatorID INT, creatorTypeID INT, orderIndex INT);
INSERT INTO libraries VALUES (1, 'user'), (2, 'group'), (3, 'feed');
INSERT INTO itemTypesCombined VALUES (1, 'book'), (2, 'note'), (3, 'attachment'), (4, 'annotation');
INSERT INTO fieldsCombined VALUES (1, 'title'), (2, 'date'), (3, 'volume'), (4, 'citationKey'), (5, 'extra');
INSERT INTO creatorTypes VALUES (1, 'author');
